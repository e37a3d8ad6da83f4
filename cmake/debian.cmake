# Debian packages of the build, made by CPack in the build folder:
#
#     cd build && cpack -G DEB          (or: cpack -G DEB -B <folder> --config build/CPackConfig.cmake)
#
#   libtirn-dev    the kit for developers: headers, the static library, the CMake package,
#                  the pkg-config file and the examples. The kit is a static library (the
#                  module and the program link it in), so there is no shared library and no
#                  runtime package to go with it.
#   python3-tirn   the Python module and its stub, for Debian's python3
#   tirn-video     the program, its default video, its man page and its desktop entry
#
# Each package is a group of the install's components: the ones `cmake --install` knows,
# and one of files only a package carries (its copyright and changelog, the module in
# Debian's own folder), which a plain install leaves out.

set(TIRN_DEB_MAINTAINER "tirn developers <tirn@example.org>" CACHE STRING
    "Maintainer named in the Debian packages")
set(TIRN_DEB_SOURCE tirn)
# The changelog's date: SOURCE_DATE_EPOCH when set, so a rebuild makes the same packages.
string(TIMESTAMP TIRN_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${PROJECT_BINARY_DIR}/debian/changelog"
    @ONLY)
add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/debian/changelog.gz"
    COMMAND gzip -9nfk "${PROJECT_BINARY_DIR}/debian/changelog"
    DEPENDS "${PROJECT_BINARY_DIR}/debian/changelog"
    VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS "${PROJECT_BINARY_DIR}/debian/changelog.gz")

set(deb_groups dev)
set(deb_components kit kit-debian)
if(TIRN_BUILD_PYTHON)
    list(APPEND deb_groups python3)
    list(APPEND deb_components python-debian)
endif()
if(TIRN_BUILD_PROGRAM)
    list(APPEND deb_groups video)
    list(APPEND deb_components program program-debian)
endif()

# The files only a package carries, in each package's folder of /usr/share/doc.
function(deb_documents component package)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${PROJECT_BINARY_DIR}/debian/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" COMPONENT ${component}
        EXCLUDE_FROM_ALL)
endfunction()

deb_documents(kit-debian libtirn-dev)
install(FILES
    "${PROJECT_SOURCE_DIR}/examples/first_window.cpp"
    "${PROJECT_SOURCE_DIR}/examples/gallery.cpp"
    "${PROJECT_SOURCE_DIR}/examples/trackbar_options.cpp"
    "${PROJECT_SOURCE_DIR}/examples/live_sparkline.cpp"
    "${PROJECT_SOURCE_DIR}/examples/image_button.cpp"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/libtirn-dev/examples" COMPONENT kit-debian
    EXCLUDE_FROM_ALL)
set(CPACK_COMPONENT_KIT_GROUP dev)
set(CPACK_COMPONENT_KIT-DEBIAN_GROUP dev)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtirn-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The CMake package finds OpenCV's freetype module, which comes with the contrib headers.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libopencv-dev, libopencv-contrib-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION "immediate-mode UI kit drawn into OpenCV images (development)
tirn draws its controls straight into OpenCV images: windows, rectangles, text,
buttons, check boxes, counters, trackbars and sparklines, laid out in rows and
columns, each one call per frame that draws itself and answers what the user
did.

This package holds the headers, the static library, the CMake package
(find_package(tirn), target tirn::tirn), the pkg-config file (tirn) and the
examples.")

if(TIRN_BUILD_PYTHON)
    # Debian's python3 reads modules of its packages from /usr/lib/python3/dist-packages,
    # whatever its minor version; the module itself is for this one.
    deb_documents(python-debian python3-tirn)
    install(TARGETS tirn-python LIBRARY DESTINATION lib/python3/dist-packages
        COMPONENT python-debian EXCLUDE_FROM_ALL)
    install(FILES "${PROJECT_SOURCE_DIR}/python/tirn.pyi" DESTINATION lib/python3/dist-packages
        COMPONENT python-debian EXCLUDE_FROM_ALL)
    install(FILES "${PROJECT_SOURCE_DIR}/examples/python/hello.py"
                  "${PROJECT_SOURCE_DIR}/examples/python/edges.py"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/python3-tirn/examples"
        COMPONENT python-debian EXCLUDE_FROM_ALL)
    set(CPACK_COMPONENT_PYTHON-DEBIAN_GROUP python3)
    set(CPACK_DEBIAN_PYTHON3_PACKAGE_NAME python3-tirn)
    set(CPACK_DEBIAN_PYTHON3_PACKAGE_SECTION python)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PYTHON3_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), python3-numpy, python3-opencv")
    set(CPACK_DEBIAN_PYTHON3_DESCRIPTION "immediate-mode UI kit drawn into numpy images (Python 3)
The module tirn draws buttons, check boxes, counters, trackbars, sparklines and
text into the numpy images shown with cv2.imshow, laid out in rows and columns,
each one call per frame that draws itself and answers what the user did. It
shares its windows with Debian's cv2.

This package holds the module for Debian's python3, with its type stub.")
endif()

if(TIRN_BUILD_PROGRAM)
    deb_documents(program-debian tirn-video)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/tirn-video.lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME tirn-video
        COMPONENT program-debian EXCLUDE_FROM_ALL)
    set(CPACK_COMPONENT_PROGRAM_GROUP video)
    set(CPACK_COMPONENT_PROGRAM-DEBIAN_GROUP video)
    set(CPACK_DEBIAN_VIDEO_PACKAGE_NAME tirn-video)
    set(CPACK_DEBIAN_VIDEO_PACKAGE_SECTION video)
    # Recordings are encoded by the ffmpeg program; without it only --record fails.
    set(CPACK_DEBIAN_VIDEO_PACKAGE_RECOMMENDS ffmpeg)
    set(CPACK_DEBIAN_VIDEO_DESCRIPTION "video player with background difference, edges and object tracking
tirn-video plays a video, a camera or a stream scaled to 960 by 540, shows its
difference from a learnt background, its Canny edges or boxes round the regions
its edges outline, and follows an object that you drag a rectangle over, all
steered from a settings panel drawn inside the picture. It can record what it
shows and log the track as CSV.")
endif()

set(CPACK_PACKAGE_NAME tirn)
set(CPACK_PACKAGE_VENDOR "the tirn developers")
set(CPACK_PACKAGE_CONTACT "${TIRN_DEB_MAINTAINER}")
# CPack puts a summary other than its own default before each package's description; each
# package has its own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL ${deb_components})
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the module and the program load give their dependencies (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
