/*
 * Turns a PreviewWorkspace into JSON text and back, level by level: workspace, tab, location.
 * Encoding builds a JSON tree from the fields and dumps it; decoding walks the parsed tree through
 * ObjectReader. A failure travels upwards as an empty optional: a bad location fails its tab, and
 * a bad tab fails the workspace. The two directions share nothing but the key strings, so a key
 * renamed in one must be renamed in the other. A new field has to be read as optional, or files
 * written before it existed no longer decode.
 */
#include "tabs/model/WorkspaceCoding.hpp"

#include "preview/model/JsonValues.hpp"
#include "preview/model/URLText.hpp"

#include <nlohmann/json.hpp>

namespace quarnet {

namespace {

using nlohmann::json;

// An absent value leaves no key at all, which ObjectReader::optional() reads back as absent. A
// present but empty value is still written: an editorTitle of "" gives a key holding "", distinct
// from having no title.
template <typename Value>
void putOptional(json& object, const char* key, const std::optional<Value>& value) {
    if (value) {
        object[key] = *value;
    }
}

json encodeLocation(const PreviewLocation& location) {
    json object = json::object();
    object["url"] = location.url;
    putOptional(object, "localRoot", location.localRoot);
    return object;
}

json encodeTab(const PreviewTabState& tab) {
    json object = json::object();
    object["id"] = tab.id;
    if (tab.location) {
        object["location"] = encodeLocation(*tab.location);
    }
    object["overrideCSS"] = tab.overrideCSS;
    // Written even when empty, unlike virtualBase and formatChoices, because readTab() requires
    // this key.
    object["virtualCache"] = tab.virtualCache;
    // Left out while empty, so a workspace without bases keeps the bytes it always had.
    if (!tab.virtualBase.empty()) {
        object["virtualBase"] = tab.virtualBase;
    }
    putOptional(object, "activeSource", tab.activeSource);
    object["selector"] = tab.selector;
    object["element"] = tab.element;
    putOptional(object, "copySelector", tab.copySelector);
    putOptional(object, "context", tab.context);
    object["occurrence"] = tab.occurrence;
    object["selectionStart"] = tab.selectionStart;
    object["selectionLength"] = tab.selectionLength;
    putOptional(object, "editorTitle", tab.editorTitle);
    putOptional(object, "windowTitle", tab.windowTitle);
    putOptional(object, "cssFile", tab.cssFile);
    object["dirty"] = tab.dirty;
    object["editing"] = tab.editing;
    object["enabled"] = tab.enabled;
    object["width"] = tab.width;
    // readTab() turns the missing key back into an empty map, so leaving it out loses nothing.
    if (!tab.formatChoices.empty()) {
        object["formatChoices"] = tab.formatChoices;
    }
    return object;
}

// Reads the members of one object; the first missing required member or wrong type marks
// the whole reading as failed, and the caller discards everything read.
class ObjectReader {
public:
    // Keeps a reference, so the JSON value must outlive the reader. Anything but an object fails
    // from the start, and no member is then converted.
    explicit ObjectReader(const json& object) : object(object), ok(object.is_object()) {}

    [[nodiscard]] bool succeeded() const { return ok; }

    template <typename Value, typename Convert>
    void required(const char* key, Value& field, Convert convert) {
        const json* value = JsonValues::member(object, key);
        // A null value always leaves here with ok false, so read() returns before it dereferences
        // the pointer.
        if (ok && !value) {
            ok = false;
        }
        read(value, field, convert);
    }

    template <typename Value, typename Convert>
    void optional(const char* key, std::optional<Value>& field, Convert convert) {
        const json* value = JsonValues::member(object, key);
        // Never written as null, but a null is taken as the absent value it stands for.
        if (!value || value->is_null()) {
            field.reset();
            return;
        }
        read(value, field, convert);
    }

private:
    // `convert` answers an optional, and an empty one means the value is unusable. After the first
    // failure nothing more is converted or assigned: if "selector" is bad, "element" keeps its
    // default. The object being filled is then only partly read, so callers check succeeded()
    // before using it.
    template <typename Field, typename Convert>
    void read(const json* value, Field& field, Convert convert) {
        if (!ok) {
            return;
        }
        auto converted = convert(*value);
        if (!converted) {
            ok = false;
            return;
        }
        // When called from optional(), the field is itself a std::optional, and assigning the
        // plain value makes it present.
        field = std::move(*converted);
    }

    const json& object;
    bool ok;
};

// The text is returned as it stood in the file; it is checked but not normalised.
std::optional<std::string> readURL(const json& value) {
    auto text = JsonValues::string(value);
    if (!text || !isAbsoluteURL(*text)) {
        return std::nullopt;
    }
    return text;
}

// Used for both the tab ids and `selected`. Normalising both to upper case lets them match by
// plain string comparison even if the file spells them in different cases.
std::optional<std::string> readUUID(const json& value) {
    const auto text = JsonValues::string(value);
    return text ? normalizedUUID(*text) : std::nullopt;
}

// Serves as the converter of the tab's "location" member. It runs a reader of its own, and its
// empty result sets the outer reader's flag, so an unusable localRoot rejects the whole tab rather
// than just dropping the folder.
std::optional<PreviewLocation> readLocation(const json& value) {
    PreviewLocation location;
    ObjectReader reader(value);
    reader.required("url", location.url, readURL);
    reader.optional("localRoot", location.localRoot, readURL);
    if (!reader.succeeded()) {
        return std::nullopt;
    }
    return location;
}

// The fresh id from the default constructor does not survive: "id" is required, so it is either
// overwritten or the tab is rejected.
std::optional<PreviewTabState> readTab(const json& value) {
    PreviewTabState tab;
    ObjectReader reader(value);
    reader.required("id", tab.id, readUUID);
    reader.optional("location", tab.location, readLocation);
    reader.required("overrideCSS", tab.overrideCSS, JsonValues::string);
    reader.required("virtualCache", tab.virtualCache, JsonValues::stringMap);
    reader.optional("activeSource", tab.activeSource, JsonValues::string);
    reader.required("selector", tab.selector, JsonValues::string);
    reader.required("element", tab.element, JsonValues::string);
    reader.optional("copySelector", tab.copySelector, JsonValues::string);
    reader.optional("context", tab.context, JsonValues::stringList);
    reader.required("occurrence", tab.occurrence, JsonValues::integer);
    reader.required("selectionStart", tab.selectionStart, JsonValues::integer);
    reader.required("selectionLength", tab.selectionLength, JsonValues::integer);
    reader.optional("editorTitle", tab.editorTitle, JsonValues::string);
    reader.optional("windowTitle", tab.windowTitle, JsonValues::string);
    reader.optional("cssFile", tab.cssFile, readURL);
    reader.required("dirty", tab.dirty, JsonValues::boolean);
    reader.required("editing", tab.editing, JsonValues::boolean);
    reader.required("enabled", tab.enabled, JsonValues::boolean);
    reader.required("width", tab.width, JsonValues::integer);
    // Written only once a copy offered formatting; older files have none.
    std::optional<std::map<std::string, bool>> formatChoices;
    // Read into a local optional because the tab's field is a plain map, which optional() cannot
    // take. A missing key becomes an empty map below, while a value of the wrong type still fails
    // the tab.
    reader.optional("formatChoices", formatChoices, JsonValues::booleanMap);
    std::optional<std::map<std::string, std::string>> bases;
    reader.optional("virtualBase", bases, JsonValues::stringMap);
    if (!reader.succeeded()) {
        return std::nullopt;
    }
    tab.formatChoices = std::move(formatChoices).value_or(std::map<std::string, bool>{});
    tab.virtualBase = std::move(bases).value_or(std::map<std::string, std::string>{});
    return tab;
}

} // namespace

std::string encodeWorkspace(const PreviewWorkspace& workspace) {
    json tabs = json::array();
    for (const auto& tab : workspace.tabs) {
        tabs.push_back(encodeTab(tab));
    }
    // nlohmann's objects are ordered maps, so the keys come out sorted.
    json root = json::object();
    root["selected"] = workspace.selected;
    root["tabs"] = std::move(tabs);
    // Texts come from GTK and the page and are UTF-8; should a stray byte slip in it is
    // written as U+FFFD rather than losing the whole workspace.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<PreviewWorkspace> decodeWorkspace(std::string_view bytes) {
    // With exceptions off, malformed text gives a discarded value instead of throwing, so that is
    // tested before anything is read from it.
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        return std::nullopt;
    }
    PreviewWorkspace workspace;
    ObjectReader reader(root);
    reader.required("selected", workspace.selected, readUUID);
    const json* tabs = JsonValues::member(root, "tabs");
    // An empty array passes and gives a workspace without tabs. `selected` only has to be a UUID
    // here; whether a tab carries it is not checked.
    if (!reader.succeeded() || !tabs || !tabs->is_array()) {
        return std::nullopt;
    }
    workspace.tabs.reserve(tabs->size());
    for (const auto& entry : *tabs) {
        auto tab = readTab(entry);
        if (!tab) {
            return std::nullopt;
        }
        workspace.tabs.push_back(std::move(*tab));
    }
    return workspace;
}

} // namespace quarnet
