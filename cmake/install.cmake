# Install rules: the kit (its two public headers, the examples' loop helper, the library, a
# CMake package and a pkg-config file) and, when built, the program with its default video.
#
#     cmake --install build --prefix /opt/tirn                 (everything)
#     cmake --install build --prefix /opt/tirn --component kit (the kit alone)

include(CMakePackageConfigHelpers)

set(TIRN_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/tirn")

install(TARGETS tirn EXPORT tirnTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT kit
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT kit
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT kit)
# internal.hpp stays behind: nothing a user includes needs it. The examples' helper goes
# along, so that an example copied out of the source tree builds against the installed kit.
install(FILES "${PROJECT_SOURCE_DIR}/tirn/tirn.hpp" "${PROJECT_SOURCE_DIR}/tirn/trackbar.hpp"
              "${PROJECT_SOURCE_DIR}/examples/tirn/example_loop.hpp"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/tirn" COMPONENT kit)

# find_package(tirn 1.0 CONFIG REQUIRED) gives the target tirn::tirn.
install(EXPORT tirnTargets NAMESPACE tirn::
    DESTINATION "${TIRN_PACKAGE_DIR}" COMPONENT kit)
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/tirnConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/tirnConfig.cmake"
    INSTALL_DESTINATION "${TIRN_PACKAGE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/tirnConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/tirnConfig.cmake" "${PROJECT_BINARY_DIR}/tirnConfigVersion.cmake"
    DESTINATION "${TIRN_PACKAGE_DIR}" COMPONENT kit)

# pkg-config finds the prefix from the file's own place, so a copy installed with
# --prefix elsewhere, or moved, still points at its own headers and library.
set(pc_dir "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH TIRN_PC_PREFIX "${pc_dir}" "${CMAKE_INSTALL_PREFIX}")
file(RELATIVE_PATH TIRN_PC_LIBDIR "${pc_dir}" "${CMAKE_INSTALL_FULL_LIBDIR}")
file(RELATIVE_PATH TIRN_PC_INCLUDEDIR "${pc_dir}" "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/tirn.pc.in" "${PROJECT_BINARY_DIR}/tirn.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/tirn.pc"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT kit)

if(TIRN_BUILD_PROGRAM)
    install(TARGETS tirn-video RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT program)
    install(TARGETS tirn-video-program RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/tirn-video"
        COMPONENT program)
    install(FILES "${TIRN_DEFAULT_VIDEO}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/tirn" COMPONENT program)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/tirn-video.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT program)

    # The man page, made from --help by help2man; without help2man there is none.
    find_program(TIRN_HELP2MAN help2man)
    if(TIRN_HELP2MAN)
        set(man "${PROJECT_BINARY_DIR}/man/tirn-video.1")
        add_custom_command(OUTPUT "${man}.gz"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
            COMMAND "${TIRN_HELP2MAN}" --no-info --version-string=${PROJECT_VERSION}
                    "--name=video player with background difference, edges and object tracking"
                    --output=${man} $<TARGET_FILE:tirn-video>
            COMMAND gzip -9nf "${man}"
            DEPENDS tirn-video
            COMMENT "Making the man page of tirn-video"
            VERBATIM)
        add_custom_target(man-page ALL DEPENDS "${man}.gz")
        install(FILES "${man}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)
    else()
        message(STATUS "help2man not found: no man page for tirn-video")
    endif()
endif()

# Debian packages of all this; not when the kit is part of another project, whose packages
# are its own.
if(PROJECT_IS_TOP_LEVEL)
    include("${PROJECT_SOURCE_DIR}/cmake/debian.cmake")
endif()
