/*
 * Records which instance of each global service class is the shared one, so that code without a
 * reference of its own can find it. Instances enter through the Set functions and leave through
 * the matching Release functions, all working on one process-wide Registry. Lookups return what is
 * recorded, and only the language lookup may create an instance.
 */
#include "services/modSharedInstances.h"

#include "services/clsLanguage.h"

#include <memory>

namespace {

// The plain pointers own nothing; the registry owns just the language instance it made itself.
struct Registry {
    clsDatabase* database = nullptr;
    clsLanguage* language = nullptr;
    clsCharTranslation* charTranslation = nullptr;
    clsPublic* publicHelpers = nullptr;
    // The translation service created on demand for the library's own use.
    std::unique_ptr<clsLanguage> ownLanguage;
};

Registry& registry()
{
    static Registry r;
    return r;
}

template <typename T>
void release(T*& slot, T* instance)
{
    // The comparison protects a newer registration. If A and then B are registered, releasing A
    // leaves B in place, while releasing B empties the slot.
    if (slot == instance)
        slot = nullptr;
}

} // namespace

void SetSharedDatabase(clsDatabase* instance) { registry().database = instance; }
void SetSharedLanguage(clsLanguage* instance) { registry().language = instance; }
void SetSharedCharTranslation(clsCharTranslation* instance) { registry().charTranslation = instance; }
void SetSharedPublic(clsPublic* instance) { registry().publicHelpers = instance; }

void ReleaseSharedDatabase(clsDatabase* instance) { release(registry().database, instance); }
void ReleaseSharedLanguage(clsLanguage* instance) { release(registry().language, instance); }
void ReleaseSharedCharTranslation(clsCharTranslation* instance) { release(registry().charTranslation, instance); }
void ReleaseSharedPublic(clsPublic* instance) { release(registry().publicHelpers, instance); }

clsDatabase* GetSharedDatabase() { return registry().database; }
clsCharTranslation* GetSharedCharTranslation() { return registry().charTranslation; }
clsPublic* GetSharedPublic() { return registry().publicHelpers; }

clsLanguage* GetSharedLanguage()
{
    Registry& r = registry();
    // The new instance fills r.language from its constructor, before the assignment destroys an
    // earlier ownLanguage. The earlier one then finds another instance in the slot and leaves it
    // alone.
    if (!r.language) {
        // Registers itself on creation.
        r.ownLanguage = std::make_unique<clsLanguage>();
    }
    return r.language;
}
