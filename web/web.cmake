# The WebAssembly build's settings, read by the top-level CMakeLists.txt under emscripten.
# Test programs, the asset generator and hoofbeat_node run under node with the machine's files
# (NODERAWFS); the `hoofbeat` program is the page's, with its assets packed into one preloaded
# file and its settings in the browser's IndexedDB.

# The game catches exceptions (a refused display, a bad file); emscripten's default drops them.
add_compile_options(-fexceptions)
# WebAssembly's 128-bit vector instructions (every browser since 2021-2023: Chrome 91, Firefox
# 89, Safari 16.4): the compiler packs the matrix and vector arithmetic four lanes at a time.
# An hour of the bot's play replays in about a fifth less time, with the same run: lanes round
# as the single operations did, and sums are not reordered.
add_compile_options(-msimd128)
add_link_options(-msimd128)
# WebGL 2 (OpenGL ES 3.0) for every program: the renderer is linked into the tests too.
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

set(HOOFBEAT_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(HOOFBEAT_NODE_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node
    "SHELL:--pre-js ${HOOFBEAT_WEB_DIR}/node-pre.js")

# hoofbeat_web_node(target): the target runs under node, on the machine's files.
function(hoofbeat_web_node target)
  target_link_options(${target} PRIVATE ${HOOFBEAT_NODE_LINK_OPTIONS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${HOOFBEAT_WEB_DIR}/node-pre.js)
endfunction()

# hoofbeat_web_page(target assets-dir): the page's program. Its assets go in two downloads in
# lighter files (web/pack-assets.sh): what the first frame needs is preloaded with the program,
# and the rest (later.data, with its loader later.js) is fetched by the page after the first
# frame. The page, its start-up script and the program land beside each other in the build
# folder, sealed as one version (web/site.py: the service worker's list of files with their
# hashes, and each file compressed with gzip and brotli for the server).
function(hoofbeat_web_page target assets)
  set(packed ${CMAKE_BINARY_DIR}/page-assets)
  set(later ${CMAKE_BINARY_DIR}/page-assets-later)
  set(packed_stamp ${CMAKE_BINARY_DIR}/page-assets.stamp)
  add_custom_command(
    OUTPUT ${packed_stamp} ${CMAKE_BINARY_DIR}/later.data ${CMAKE_BINARY_DIR}/later.js
    COMMAND ${HOOFBEAT_WEB_DIR}/pack-assets.sh ${assets} ${packed} ${later}
    COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py later.data --preload ${later}@/assets
            --js-output=later.js --no-node
    COMMAND ${CMAKE_COMMAND} -E touch ${packed_stamp}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${HOOFBEAT_WEB_DIR}/pack-assets.sh ${CMAKE_BINARY_DIR}/src/assets/assets.stamp
    COMMENT "Packing the page's assets (the first download and the later one)"
    VERBATIM)
  add_custom_target(hoofbeat_page_assets DEPENDS ${packed_stamp})
  if(TARGET hoofbeat_assets)
    add_dependencies(hoofbeat_page_assets hoofbeat_assets)
  endif()
  add_dependencies(${target} hoofbeat_page_assets)
  # A response file carries emscripten's `$` names through CMake's quoting unchanged.
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS] "SHELL:--pre-js ${HOOFBEAT_WEB_DIR}/page-pre.js"
    "SHELL:--preload-file ${packed}@/assets" "@${HOOFBEAT_WEB_DIR}/page-link.rsp")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${HOOFBEAT_WEB_DIR}/page-pre.js ${HOOFBEAT_WEB_DIR}/page-link.rsp ${packed_stamp})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${HOOFBEAT_WEB_DIR}/index.html ${HOOFBEAT_WEB_DIR}/page.js
            ${HOOFBEAT_WEB_DIR}/page.css ${HOOFBEAT_WEB_DIR}/manifest.webmanifest $<TARGET_FILE_DIR:${target}>
    COMMAND python3 ${HOOFBEAT_WEB_DIR}/site.py $<TARGET_FILE_DIR:${target}>
    VERBATIM)
  # The page's files are copied after each link; a change to one alone links again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${HOOFBEAT_WEB_DIR}/index.html ${HOOFBEAT_WEB_DIR}/page.js ${HOOFBEAT_WEB_DIR}/page.css
    ${HOOFBEAT_WEB_DIR}/manifest.webmanifest ${HOOFBEAT_WEB_DIR}/sw.js ${HOOFBEAT_WEB_DIR}/site.py)
endfunction()
