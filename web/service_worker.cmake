# Writes sw.js from its template with the site's files and a cache name made from their
# contents: cmake -DSITE_DIR=... -DTEMPLATE=.../sw.js.in -P service_worker.cmake
file(GLOB files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
# Each file with its SHA-256, so that the worker can take what the browser already fetched
# and know it is this build's; "./" is the page itself.
set(digest "")
file(SHA256 ${SITE_DIR}/index.html page)
set(listed "[\"./\", \"${page}\"]")
foreach(f ${files})
  file(SHA256 ${SITE_DIR}/${f} h)
  string(APPEND digest "${f}:${h}\n")
  string(APPEND listed ",\n  [\"./${f}\", \"${h}\"]")
endforeach()
string(SHA256 version "${digest}")
string(SUBSTRING ${version} 0 16 CACHE_VERSION)
set(SITE_FILES "${listed}")
configure_file(${TEMPLATE} ${SITE_DIR}/sw.js @ONLY)
