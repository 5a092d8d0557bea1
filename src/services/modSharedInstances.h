#pragma once

// The library's registry of the shared instances of its global service
// classes. Every instance records itself when it is created, so the most
// recently created one is the shared one; a destroyed instance leaves the
// registry (the previous registration does not come back).
class clsDatabase;
class clsLanguage;
class clsCharTranslation;
class clsPublic;

void SetSharedDatabase(clsDatabase* instance);
void SetSharedLanguage(clsLanguage* instance);
void SetSharedCharTranslation(clsCharTranslation* instance);
void SetSharedPublic(clsPublic* instance);

// Removes the instance when it is the registered one (called on destruction).
void ReleaseSharedDatabase(clsDatabase* instance);
void ReleaseSharedLanguage(clsLanguage* instance);
void ReleaseSharedCharTranslation(clsCharTranslation* instance);
void ReleaseSharedPublic(clsPublic* instance);

// The registered instances; nullptr when none exists, except the
// translation service, which is created on demand.
clsDatabase* GetSharedDatabase();
clsLanguage* GetSharedLanguage();
clsCharTranslation* GetSharedCharTranslation();
clsPublic* GetSharedPublic();
