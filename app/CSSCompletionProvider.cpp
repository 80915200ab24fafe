/*
 * Offers CSS completions at the caret of the editor and writes the chosen one into its buffer.
 * GtkSourceView calls the interface functions of a small GObject provider, which reach the C++
 * state through an owner pointer. The state finds the place at the caret, joins the engine's
 * vocabulary with the custom properties in scope, and wraps the resulting proposals as objects in
 * a list model. Filling and refiltering both build a new model from the current text, and
 * accepting looks the place up again. The constructor sets the owner pointer and the destructor
 * clears it, so the interface functions must cope with a null owner.
 */
#include "app/CSSCompletionProvider.hpp"

#include "app/CSSEditorView.hpp"
#include "app/ColorSwatch.hpp"
#include "css/CSSCompletionPlace.hpp"
#include "css/Utf16.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/IdleTask.hpp"
#include "platform/WeakRef.hpp"

#include <gtksourceview/gtksource.h>
#include <string>
#include <utility>

namespace quarnet {

namespace {

// The text's own custom properties, read once per revision of the text.
struct TextNames {
    // Editor revisions start at 1, so 0 matches no text and the first lookup reads the names.
    std::uint64_t revision = 0;
    std::vector<std::string> names;
};

} // namespace

// Shared by the public class, which owns it, and the GObject provider, which only points to it. It
// holds the editor by reference and must go before the editor does.
struct CSSCompletionState {
    explicit CSSCompletionState(CSSEditorView& editor) : editor(editor) {}

    CSSEditorView& editor;
    CSSCompletionProvider::VocabularySource source;
    // A reference of our own, so that the destructor can still reach the object to clear its owner
    // and name it for removal.
    GObjectPtr<GtkSourceCompletionProvider> provider;
    TextNames textNames;
    // The word the last proposals were made for, which the list highlights in them.
    std::string typed;

    // Answers nothing while text is selected, so neither the list nor accept() acts on a
    // selection. Positions here are UTF-16 units, as in text16(), not the code points that
    // GtkTextIter counts.
    [[nodiscard]] std::optional<CSSCompletion::Place> placeAtCaret() const {
        const TextRange selection = editor.selection();
        if (selection.length != 0) {
            return std::nullopt;
        }
        const std::u16string& text = editor.text16();
        return CSSCompletion::placeAt(
            text, selection.location,
            CSSCompletion::scanStart(editor.ruleTable(), selection.location));
    }

    // Every custom property in scope: the page's and the editor text's own.
    std::vector<std::string> customProperties(const CompletionVocabulary& vocabulary) {
        // The revision changes with every edit the buffer reports, so an equal number means the
        // names still fit the text.
        if (textNames.revision != editor.revision()) {
            textNames.revision = editor.revision();
            textNames.names.clear();
            for (const std::u16string& name : CSSCompletion::customPropertyNames(editor.text16())) {
                textNames.names.push_back(toUtf8(name));
            }
        }
        // A copy, so that the page's names added below do not pile up in the cached list. A name
        // found in both the text and the page is in the result twice.
        std::vector<std::string> names = textNames.names;
        if (vocabulary.pageCustomProperties) {
            names.insert(names.end(), vocabulary.pageCustomProperties->begin(),
                         vocabulary.pageCustomProperties->end());
        }
        return names;
    }

    // Besides returning the list, this records the typed word that completionDisplay() highlights,
    // so the two belong to the same lookup.
    std::vector<CompletionProposal> proposals() {
        const std::optional<CSSCompletion::Place> place = placeAtCaret();
        if (!place) {
            typed.clear();
            return {};
        }
        typed = toUtf8(place->typed);
        // Kept in a local until the return, since the call below gets only a bare pointer to the
        // engine's part. Without a source the vocabulary is empty.
        const CompletionVocabulary vocabulary = source ? source() : CompletionVocabulary{};
        // The text's names are read only where they can be offered.
        const bool wantsNames = place->kind != CSSCompletion::PlaceKind::propertyName ||
                                place->typed.starts_with(u"--");
        // At a property name, typing "co" passes an empty list and skips the reading of names,
        // while "--co" passes them. Places of other kinds always get them.
        return completionProposals(*place, vocabulary.engine.get(),
                                   wantsNames ? customProperties(vocabulary)
                                              : std::vector<std::string>());
    }

    GObjectPtr<GListStore> proposalModel();
    void accept(const CompletionProposal& proposal);
};

} // namespace quarnet

// ---- GObject types: one proposal, and the provider that hands them out ---------------------

G_BEGIN_DECLS
#define QUARNET_TYPE_CSS_PROPOSAL (quarnet_css_proposal_get_type())
G_DECLARE_FINAL_TYPE(QuarnetCSSProposal, quarnet_css_proposal, QUARNET, CSS_PROPOSAL, GObject)
#define QUARNET_TYPE_CSS_COMPLETION (quarnet_css_completion_get_type())
G_DECLARE_FINAL_TYPE(QuarnetCSSCompletion, quarnet_css_completion, QUARNET, CSS_COMPLETION, GObject)
G_END_DECLS

struct _QuarnetCSSProposal {
    // Must stay the first member: GObject casts between the instance and its parent.
    GObject parent_instance;
    // Owned by this object. It is a pointer because GObject allocates the instance without running
    // C++ constructors.
    quarnet::CompletionProposal* proposal;
};

struct _QuarnetCSSCompletion {
    GObject parent_instance;
    // Cleared by the owner before it goes; the completion may hold the provider longer.
    quarnet::CSSCompletionState* owner;
};

namespace {

// The caller frees the result, hence the copy.
char* proposalTypedText(GtkSourceCompletionProposal* self) {
    return g_strdup(QUARNET_CSS_PROPOSAL(self)->proposal->text.c_str());
}

void proposalInterfaceInit(GtkSourceCompletionProposalInterface* iface) {
    iface->get_typed_text = proposalTypedText;
}

} // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(QuarnetCSSProposal, quarnet_css_proposal, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_COMPLETION_PROPOSAL,
                                                    proposalInterfaceInit))

static void quarnet_css_proposal_finalize(GObject* object) {
    // Pairs with the new in the init function. Chaining up afterwards is required for GObject to
    // finish its own cleanup.
    delete QUARNET_CSS_PROPOSAL(object)->proposal;
    G_OBJECT_CLASS(quarnet_css_proposal_parent_class)->finalize(object);
}

static void quarnet_css_proposal_class_init(QuarnetCSSProposalClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = quarnet_css_proposal_finalize;
}

// Runs for every instance, so display and activation can use the proposal without a null check.
static void quarnet_css_proposal_init(QuarnetCSSProposal* self) {
    self->proposal = new quarnet::CompletionProposal();
}

namespace {

// Null before the constructor has set it and after the destructor has cleared it.
quarnet::CSSCompletionState* ownerOf(GtkSourceCompletionProvider* provider) {
    return QUARNET_CSS_COMPLETION(provider)->owner;
}

char* completionTitle(GtkSourceCompletionProvider*) {
    return g_strdup("CSS");
}

// Characters that end no word but start a completion: the "-" inside a property name, the
// ":" before a value and the blank after it, the "(" of var().
gboolean completionIsTrigger(GtkSourceCompletionProvider* provider, const GtkTextIter*,
                             gunichar character) {
    // Checked first, as this spares most typed characters the lookup of the place.
    if (character != ':' && character != '-' && character != ' ' && character != '(') {
        return FALSE;
    }
    quarnet::CSSCompletionState* owner = ownerOf(provider);
    const auto place = owner ? owner->placeAtCaret() : std::nullopt;
    if (!place) {
        return FALSE;
    }
    switch (character) {
    case ':':
    case ' ':
        // Both open the list only at a value with nothing typed yet; a colon at a place of another
        // kind leaves it closed.
        return place->kind == quarnet::CSSCompletion::PlaceKind::value && place->typed.empty();
    case '(':
        return place->kind == quarnet::CSSCompletion::PlaceKind::variableName;
    default:
        // Only "-" arrives here, given the test at the top. It must belong to a word already
        // begun.
        return !place->typed.empty();
    }
}

void completionPopulateAsync(GtkSourceCompletionProvider* provider, GtkSourceCompletionContext*,
                             GCancellable* cancellable, GAsyncReadyCallback callback,
                             gpointer data) {
    GTask* task = g_task_new(provider, cancellable, callback, data);
    quarnet::CSSCompletionState* owner = ownerOf(provider);
    // release() hands the model's reference to the task, which drops it with g_object_unref if
    // nobody collects the result. Without an owner the answer is an empty list, so the request
    // still completes.
    GListStore* model =
        owner ? owner->proposalModel().release() : g_list_store_new(QUARNET_TYPE_CSS_PROPOSAL);
    // Answered at once from what is held; GTask delivers it from the main loop.
    g_task_return_pointer(task, model, g_object_unref);
    // The task keeps itself alive until its callback has run.
    g_object_unref(task);
}

GListModel* completionPopulateFinish(GtkSourceCompletionProvider*, GAsyncResult* result,
                                     GError** error) {
    // Passes the model's reference on to the caller, or returns null with the error set if the
    // task was cancelled.
    return G_LIST_MODEL(g_task_propagate_pointer(G_TASK(result), error));
}

// The typed word changed: the proposals are worked out again, which costs less than
// filtering a list that was made for another place.
void completionRefilter(GtkSourceCompletionProvider* provider, GtkSourceCompletionContext* context,
                        GListModel*) {
    if (quarnet::CSSCompletionState* owner = ownerOf(provider)) {
        const auto model = owner->proposalModel();
        gtk_source_completion_context_set_proposals_for_provider(context, provider,
                                                                 G_LIST_MODEL(model.get()));
    }
}

// Called for one cell at a time, and the column tells which part of the proposal to fill in.
void completionDisplay(GtkSourceCompletionProvider* provider, GtkSourceCompletionContext*,
                       GtkSourceCompletionProposal* item, GtkSourceCompletionCell* cell) {
    const quarnet::CompletionProposal& proposal = *QUARNET_CSS_PROPOSAL(item)->proposal;
    switch (gtk_source_completion_cell_get_column(cell)) {
    case GTK_SOURCE_COMPLETION_COLUMN_TYPED_TEXT: {
        quarnet::CSSCompletionState* owner = ownerOf(provider);
        const std::string typed = owner ? owner->typed : std::string();
        // The fuzzy highlighter expects the search word already case-folded.
        const quarnet::GUniquePtr<char> folded(g_utf8_casefold(typed.c_str(), -1));
        PangoAttrList* highlight =
            gtk_source_completion_fuzzy_highlight(proposal.text.c_str(), folded.get());
        gtk_source_completion_cell_set_text_with_attributes(cell, proposal.text.c_str(), highlight);
        if (highlight) {
            // The cell holds its own reference to the attributes by now.
            pango_attr_list_unref(highlight);
        }
        break;
    }
    case GTK_SOURCE_COMPLETION_COLUMN_ICON:
        if (proposal.kind == quarnet::CompletionProposal::Kind::color) {
            const auto swatch = quarnet::colorSwatch(proposal.text, std::nullopt,
                                                     gtk_widget_get_scale_factor(GTK_WIDGET(cell)));
            gtk_source_completion_cell_set_paintable(cell, GDK_PAINTABLE(swatch->gobj()));
        } else {
            // Cells are reused for other rows, so a swatch left from a colour has to be cleared.
            gtk_source_completion_cell_set_paintable(cell, nullptr);
        }
        break;
    default:
        gtk_source_completion_cell_set_text(cell, nullptr);
        break;
    }
}

void completionActivate(GtkSourceCompletionProvider* provider, GtkSourceCompletionContext*,
                        GtkSourceCompletionProposal* item) {
    if (quarnet::CSSCompletionState* owner = ownerOf(provider)) {
        owner->accept(*QUARNET_CSS_PROPOSAL(item)->proposal);
    }
}

void completionInterfaceInit(GtkSourceCompletionProviderInterface* iface) {
    iface->get_title = completionTitle;
    iface->is_trigger = completionIsTrigger;
    iface->populate_async = completionPopulateAsync;
    iface->populate_finish = completionPopulateFinish;
    iface->refilter = completionRefilter;
    iface->display = completionDisplay;
    iface->activate = completionActivate;
}

} // namespace

G_DEFINE_FINAL_TYPE_WITH_CODE(QuarnetCSSCompletion, quarnet_css_completion, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_COMPLETION_PROVIDER,
                                                    completionInterfaceInit))

static void quarnet_css_completion_class_init(QuarnetCSSCompletionClass*) {}

static void quarnet_css_completion_init(QuarnetCSSCompletion* self) {
    self->owner = nullptr;
}

namespace quarnet {

GObjectPtr<GListStore> CSSCompletionState::proposalModel() {
    auto model = GObjectPtr<GListStore>::adopt(g_list_store_new(QUARNET_TYPE_CSS_PROPOSAL));
    // The proposals are moved out of a temporary list, and the model keeps their order.
    for (CompletionProposal& proposal : proposals()) {
        auto item = GObjectPtr<QuarnetCSSProposal>::adopt(
            QUARNET_CSS_PROPOSAL(g_object_new(QUARNET_TYPE_CSS_PROPOSAL, nullptr)));
        *item.get()->proposal = std::move(proposal);
        // The store takes a reference of its own; the local one ends with each turn of the loop.
        g_list_store_append(model.get(), item.get());
    }
    return model;
}

// Looks the place up afresh, since the text may have changed after the list was made. Does nothing
// if there is no place or text is selected.
void CSSCompletionState::accept(const CompletionProposal& proposal) {
    const std::optional<CSSCompletion::Place> place = placeAtCaret();
    if (!place) {
        return;
    }
    const std::u16string& text = editor.text16();
    // A word the caret stands inside of is replaced whole.
    std::int64_t end = place->word.end();
    // If the word found is "col" in "color: red", end moves from 3 to 5, and "or" is not left
    // behind.
    while (end < std::ssize(text) &&
           CSSCompletion::isWordUnit(text[static_cast<std::size_t>(end)])) {
        ++end;
    }
    std::string inserted = proposal.text;
    const bool property = proposal.kind == CompletionProposal::Kind::property &&
                          place->kind == CSSCompletion::PlaceKind::propertyName;
    if (property) {
        // In "col : red" this steps over the blank from 3 to 4 and finds the colon, so only the
        // name is replaced. At the end of the text, or before anything else, ": " is added.
        std::int64_t next = end;
        while (next < std::ssize(text) && (text[static_cast<std::size_t>(next)] == u' ' ||
                                           text[static_cast<std::size_t>(next)] == u'\t')) {
            ++next;
        }
        // A name typed again before its ":" keeps the value that follows.
        if (next >= std::ssize(text) || text[static_cast<std::size_t>(next)] != u':') {
            inserted += ": ";
        }
    }
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor.buffer());
    GtkTextIter start = editor.iterAt(place->word.location);
    GtkTextIter stop = editor.iterAt(end);
    // Deletion and insertion form one user action: one undo step, and one change reported by the
    // editor.
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete(buffer, &start, &stop);
    // The deletion leaves start valid at the gap, and the insertion moves it behind the new text,
    // where the caret then goes. The length is in bytes, not characters.
    gtk_text_buffer_insert(buffer, &start, inserted.data(), static_cast<int>(inserted.size()));
    gtk_text_buffer_end_user_action(buffer);
    gtk_text_buffer_place_cursor(buffer, &start);

    // Where an existing colon was kept, the caret stands before it and no value list is opened.
    if (property && inserted.ends_with(": ")) {
        // The completion is closing behind this activation and opens again from the main loop.
        postToMainLoop([view = WeakRef<GtkSourceView>(editor.sourceView())] {
            // The view may be gone by the time the main loop runs this, hence the weak reference.
            if (const auto shown = view.lock()) {
                gtk_source_completion_show(gtk_source_view_get_completion(shown.get()));
            }
        });
    }
}

CSSCompletionProvider::CSSCompletionProvider(CSSEditorView& editor)
    : d(std::make_unique<CSSCompletionState>(editor)) {
    d->provider = GObjectPtr<GtkSourceCompletionProvider>::adopt(
        GTK_SOURCE_COMPLETION_PROVIDER(g_object_new(QUARNET_TYPE_CSS_COMPLETION, nullptr)));
    // The state lives on the heap, so this address holds for as long as the provider class does.
    QUARNET_CSS_COMPLETION(d->provider.get())->owner = d.get();
    GtkSourceCompletion* completion = gtk_source_view_get_completion(editor.sourceView());
    // The variable arguments are not converted, so the page size must be passed as unsigned.
    g_object_set(completion, "page-size", 8u, "select-on-show", TRUE, nullptr);
    gtk_source_completion_add_provider(completion, d->provider.get());
}

CSSCompletionProvider::~CSSCompletionProvider() {
    // Cleared before the removal, so that calls during it or later find no state instead of a
    // dangling pointer. The editor's view must still exist here, which is why the editor resets
    // its completion early in its destructor.
    QUARNET_CSS_COMPLETION(d->provider.get())->owner = nullptr;
    gtk_source_completion_remove_provider(gtk_source_view_get_completion(d->editor.sourceView()),
                                          d->provider.get());
}

void CSSCompletionProvider::setVocabularySource(VocabularySource source) {
    // An empty source is allowed, and a list already open is not refreshed.
    d->source = std::move(source);
}

std::vector<CompletionProposal> CSSCompletionProvider::proposalsAtCaret() const {
    // Const only on the outside: the call still updates the typed word and the cached names.
    return d->proposals();
}

void CSSCompletionProvider::accept(const CompletionProposal& proposal) {
    d->accept(proposal);
}

} // namespace quarnet
