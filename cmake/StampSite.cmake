# Names the service worker's cache after the site's files, so that a new build replaces the
# copy a phone keeps offline. Run by the getaway-site target with -DSITE=<folder>.
set(hashes "")
foreach(f getaway.js getaway.wasm getaway.data index.html manifest.webmanifest)
  if(EXISTS "${SITE}/${f}")
    file(MD5 "${SITE}/${f}" h)
    string(APPEND hashes "${h}")
  endif()
endforeach()
string(MD5 version "${hashes}")
string(SUBSTRING "${version}" 0 12 version)
file(READ "${SITE}/sw.js" sw)
string(REPLACE "@SITE_VERSION@" "${version}" sw "${sw}")
file(WRITE "${SITE}/sw.js" "${sw}")
