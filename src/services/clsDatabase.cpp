/*
 * Passes its calls on to modDatabase and holds no connection of its own, so one set through any
 * instance is the one that all of them return.
 */
#include "services/clsDatabase.h"

#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

clsDatabase::clsDatabase() { SetSharedDatabase(this); }

clsDatabase::~clsDatabase() { ReleaseSharedDatabase(this); }

void clsDatabase::setGcn(ado::Connection* connection) { modDatabase::SetSharedConnection(connection); }

ado::Connection* clsDatabase::gcn() const { return modDatabase::GetSharedConnection(); }

QDateTime clsDatabase::ServerDateTime() const { return modDatabase::GetServerDateTime(); }

int clsDatabase::ServerType() const { return modDatabase::GetServerType(); }
