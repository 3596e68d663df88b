# cmake -DSITE=... -DTEMPLATE=... -P stamp-sw.cmake: writes SITE/candy-sw.js from TEMPLATE with
# the build's files and a build name made of their contents, so any change makes a new build.
set(files index.html candy-loader.js candy-download.js candy.js candy.wasm candy-data.js candy.data candy.webmanifest
          icon-192.png icon-512.png)
set(sums "")
set(list "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND sums "${h}")
  if(list)
    string(APPEND list ", ")
  endif()
  string(APPEND list "'${f}'")
endforeach()
string(SHA256 build "${sums}")
string(SUBSTRING ${build} 0 16 CANDY_BUILD)
set(CANDY_FILES "${list}")
configure_file(${TEMPLATE} ${SITE}/candy-sw.js @ONLY)
