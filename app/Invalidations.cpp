// What an event makes stale. Every asynchronous completion captures the tokens it depends on
// and drops itself when one has moved; these operations are the only places that move them
// for a reason beyond their own mechanism.

#include "app/App.hpp"
#include "tabs/model/UUIDText.hpp"

namespace quarnet {

void AppDelegate::renewVirtualRequest() {
    virtualRequest = freshUUID();
}

void AppDelegate::forgetFieldEdits() {
    inspectorPending.cancel();
    ++propertyEditRevision;
}

void AppDelegate::forgetElementWork() {
    forgetFieldEdits();
    renewVirtualRequest();
}

void AppDelegate::forgetEditorScroll() {
    ++editorRevealRevision;
}

void AppDelegate::forgetRuleReveal() {
    forgetEditorScroll();
    renewVirtualRequest();
}

void AppDelegate::forgetPageAnswers() {
    ++navigationGeneration;
}

void AppDelegate::forgetTabWork() {
    pending.cancel();
    forgetPageAnswers();
    forgetElementWork();
}

} // namespace quarnet
