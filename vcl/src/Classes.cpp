/*
 * Keeps an ownership tree, in which a component joins its owner's list when built and deletes its
 * own components before leaving that list, and finds published methods by name.
 */
#include "vcl/Classes.h"

#include <algorithm>

#include "vcl/SysUtils.h"

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ != nullptr) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// Deletes from the back, so the component added last goes first.
void TComponent::DestroyComponents() {
    // Each destructor takes its component off this list.
    while (!components_.empty()) delete components_.back();
}

const TPublishedMethod* TClassInfo::FindMethod(std::string_view Name) const {
    for (const TPublishedMethod& method : methods_)
        if (SameText(method.Name(), Name)) return &method;
    return nullptr;
}
