-- Schemas of the shared database. KVN holds the program's own tables and the
-- accounting product's posting interface tables; VOLMAR and QLAView belong to
-- the accounting product and are read only; LOGS holds the session event log.
-- On SQLite KVN is the default schema and the others become name prefixes.
CREATE SCHEMA KVN;
CREATE SCHEMA VOLMAR;
CREATE SCHEMA QLAView;
CREATE SCHEMA LOGS;
