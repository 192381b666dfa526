cmake_minimum_required(VERSION 3.20)

# The rooms of the sources under SRC include only themselves and the rooms below them, as they
# link them: platform below core, core below the subsystem rooms, these below the host. The
# sibling libraries stand apart: they build on the core and nothing but the host loads them,
# by name. Inside core the folders stand on floors, and a folder includes only the floors
# below its own. This script fails on every #include under SRC that breaks one of these rules,
# naming each line. A new room, or a new folder of core, is added to its table before its
# first source.
#
# The rooms each room may include besides itself:
set(sotto_api "")
set(sotto_platform api)
set(sotto_core api platform)
set(sotto_documents api platform core)
set(sotto_clients api platform core documents)
set(sotto_recalls api platform core)
set(sotto_professionals api platform core documents)
set(sotto_reports api platform core documents clients professionals)
set(sotto_query api platform core)
set(sotto_services api platform core documents clients recalls)
set(sotto_host api platform core documents clients recalls query services professionals
    reports)
set(sotto_siblings api platform core)
# The library's entries, at the top of SRC: every subsystem room, but neither the host that
# loads the library nor the libraries beside it.
set(sotto_ api platform core documents clients recalls query services professionals reports)
set(stanze api platform core documents clients recalls professionals reports query services
    host siblings)
# Core's folders on their floors, from the ground up: a folder includes only itself and the
# folders of the floors below it.
set(piani_core "text archivio errori" "locks datasets lookup" "files print" "context"
    "settings datamodules ui" "grid" "windows")
set(piano 0)
foreach(cartelle IN LISTS piani_core)
    separate_arguments(cartelle)
    foreach(cartella IN LISTS cartelle)
        set(piano_${cartella} ${piano})
    endforeach()
    math(EXPR piano "${piano} + 1")
endforeach()

file(GLOB_RECURSE sorgenti RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h" "${SRC}/*.c")
list(SORT sorgenti)
set(violazioni "")
set(salite "")
foreach(f IN LISTS sorgenti)
    set(stanza "")
    if(f MATCHES "^([^/]+)/")
        set(stanza "${CMAKE_MATCH_1}")
        if(NOT stanza IN_LIST stanze)
            string(APPEND violazioni "  ${f}: the room ${stanza} is not in the table\n")
            continue()
        endif()
    endif()
    set(piano "")
    if(stanza STREQUAL "core")
        set(cartella "")
        if(f MATCHES "^core/([^/]+)/")
            set(cartella "${CMAKE_MATCH_1}")
        endif()
        if(DEFINED piano_${cartella})
            set(piano ${piano_${cartella}})
        else()
            string(APPEND salite "  ${f}: stands on no floor of core\n")
        endif()
    endif()
    file(STRINGS "${SRC}/${f}" righe ENCODING UTF-8)
    set(n 0)
    foreach(riga IN LISTS righe)
        math(EXPR n "${n} + 1")
        if(riga MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([A-Za-z_0-9]+)/([A-Za-z_0-9]+)?")
            set(inclusa "${CMAKE_MATCH_1}")
            set(cartella_inclusa "${CMAKE_MATCH_2}")
            if(inclusa IN_LIST stanze AND NOT inclusa STREQUAL stanza
               AND NOT inclusa IN_LIST sotto_${stanza})
                # Indented, so that the message keeps each line whole.
                string(APPEND violazioni "  ${f}:${n}: ${riga}\n")
            elseif(NOT piano STREQUAL "" AND inclusa STREQUAL "core"
                   AND NOT cartella_inclusa STREQUAL cartella)
                if(NOT DEFINED piano_${cartella_inclusa})
                    string(APPEND salite "  ${f}:${n}: ${riga}\n")
                elseif(NOT piano_${cartella_inclusa} LESS piano)
                    string(APPEND salite "  ${f}:${n}: ${riga}\n")
                endif()
            endif()
        endif()
    endforeach()
endforeach()

set(messaggio "")
if(violazioni)
    string(APPEND messaggio
        "Includes that run up from a room to one above it, or to a room apart: the code "
        "belongs in the lower room, or reaches the upper one through a seam the lower one "
        "declares.\n${violazioni}")
endif()
if(salite)
    string(APPEND messaggio
        "Includes inside core that do not run down a floor, or sources on no floor: what two "
        "floors need sits on the lower one.\n${salite}")
endif()
if(messaggio)
    message(FATAL_ERROR "${messaggio}")
endif()
message(STATUS "Every include stays in its room or runs down (${SRC}).")
