# cmake -DFOLDER=<dir> -DNAME=<file name> -DVERSION=<a.b.c.d> -P WriteVersionManifest.cmake
# Sets the file's line in the folder's version manifest (ZqVersions.manifest),
# which the updater reads in place of a version resource.
set(manifest "${FOLDER}/ZqVersions.manifest")
set(lines "")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" lines)
endif()
list(FILTER lines EXCLUDE REGEX "^${NAME}=")
list(APPEND lines "${NAME}=${VERSION}")
list(SORT lines)
list(JOIN lines "\n" text)
file(WRITE "${manifest}.tmp" "${text}\n")
file(RENAME "${manifest}.tmp" "${manifest}")
