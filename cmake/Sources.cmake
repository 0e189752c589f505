# The platform layer's sources, every one named here: the code shared by all backends, and
# one list per backend on each of the two axes.
#
#   ORVANE_PLATFORM_SHARED      platform/*.cpp, compiled once for every toolkit
#   ORVANE_SYSTEM_<NAME>        platform/system/<name>/*_<name>.cpp: file and process services
#   ORVANE_TOOLKIT_<NAME>       platform/toolkit/<name>/*_<name>.cpp: windows and controls
#
# A new backend adds its list here and its name to ORVANE_SYSTEM_BACKENDS or
# ORVANE_TOOLKIT_BACKENDS. orvane_check_platform_sources() stops the configure when a .cpp
# under platform/ is in no list or in two, when a listed file is missing, or when a file sits
# in another backend's folder or lacks its backend's suffix: a misplaced or misnamed file
# never joins the wrong library in silence.

set(ORVANE_PLATFORM_SHARED
    platform/cstring.cpp
    platform/file_services.cpp
    platform/filedialog.cpp
    platform/runtime.cpp
    platform/toolkit.cpp)

set(ORVANE_SYSTEM_BACKENDS WIN32 POSIX)
set(ORVANE_SYSTEM_WIN32
    platform/system/win32/file_win32.cpp
    platform/system/win32/rename_win32.cpp
    platform/system/win32/system_win32.cpp)
set(ORVANE_SYSTEM_POSIX
    platform/system/posix/file_posix.cpp
    platform/system/posix/rename_posix.cpp
    platform/system/posix/system_posix.cpp)

set(ORVANE_TOOLKIT_BACKENDS MODEL WIN32 QT)
# The model's controls are shared with the Qt backend, which shows them; its session (modal
# run, message boxes, painting) and its scripted picker and reported process end are its own.
set(ORVANE_MODEL_CONTROLS
    platform/toolkit/model/sorted_entries_model.cpp
    platform/toolkit/model/toolkit_model.cpp)
set(ORVANE_MODEL_SESSION
    platform/toolkit/model/session_model.cpp)
set(ORVANE_MODEL_SCRIPTED
    platform/toolkit/model/exit_model.cpp
    platform/toolkit/model/filedialog_model.cpp)
set(ORVANE_TOOLKIT_MODEL ${ORVANE_MODEL_CONTROLS} ${ORVANE_MODEL_SESSION} ${ORVANE_MODEL_SCRIPTED})
# Qt Widgets over the model's controls (cmake/QtBackend.cmake builds it): the view and its
# session, and the desktop's picker and process end.
set(ORVANE_QT_VIEW
    platform/toolkit/qt/session_qt.cpp
    platform/toolkit/qt/view_qt.cpp)
set(ORVANE_QT_DESKTOP
    platform/toolkit/qt/exit_qt.cpp
    platform/toolkit/qt/filedialog_qt.cpp)
set(ORVANE_TOOLKIT_QT ${ORVANE_QT_VIEW} ${ORVANE_QT_DESKTOP})
set(ORVANE_TOOLKIT_WIN32
    platform/toolkit/win32/filedialog_win32.cpp
    platform/toolkit/win32/toolkit_win32.cpp)

function(orvane_check_platform_sources)
    set(problems "")
    set(listed "")
    set(lists ORVANE_PLATFORM_SHARED)
    foreach(axis SYSTEM TOOLKIT)
        foreach(backend IN LISTS ORVANE_${axis}_BACKENDS)
            list(APPEND lists ORVANE_${axis}_${backend})
        endforeach()
    endforeach()
    foreach(name IN LISTS lists)
        if(name STREQUAL "ORVANE_PLATFORM_SHARED")
            set(pattern "^platform/[^/]+\\.cpp$")
            set(rule "platform/<name>.cpp")
        else()
            string(REGEX REPLACE "^ORVANE_([A-Z]+)_([A-Z0-9]+)$" "\\1" axis "${name}")
            string(REGEX REPLACE "^ORVANE_([A-Z]+)_([A-Z0-9]+)$" "\\2" backend "${name}")
            string(TOLOWER "${axis}" axis)
            string(TOLOWER "${backend}" backend)
            set(pattern "^platform/${axis}/${backend}/[^/]+_${backend}\\.cpp$")
            set(rule "platform/${axis}/${backend}/<stem>_${backend}.cpp")
        endif()
        foreach(source IN LISTS ${name})
            if(NOT source MATCHES "${pattern}")
                string(APPEND problems "\n  ${source} (in ${name}) is not of the form ${rule}")
            endif()
            if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${source}")
                string(APPEND problems "\n  ${source} (in ${name}) does not exist")
            endif()
            if(source IN_LIST listed)
                string(APPEND problems "\n  ${source} is listed twice")
            endif()
            list(APPEND listed "${source}")
        endforeach()
    endforeach()
    file(GLOB_RECURSE present CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}"
        "${CMAKE_SOURCE_DIR}/platform/*.cpp")
    foreach(source IN LISTS present)
        if(NOT source IN_LIST listed)
            string(APPEND problems "\n  ${source} is in no list of cmake/PlatformSources.cmake")
        endif()
    endforeach()
    if(problems)
        message(FATAL_ERROR "The platform sources do not match their lists:${problems}")
    endif()
endfunction()
