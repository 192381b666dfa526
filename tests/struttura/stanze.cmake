cmake_minimum_required(VERSION 3.20)

# The rooms of the sources under SRC include only themselves and the rooms below them, as they
# link them: platform below core, core below the subsystem rooms, these below the host. The
# sibling libraries stand apart: they build on the core and nothing but the host loads them,
# by name. Inside core the folders stand on floors, and a folder includes only the floors
# below its own. Inside the rooms of windows no include closes a circle (a part that includes
# its window, which includes the part): the part reaches the window through a small header of
# the calls it makes, which the window implements. And every #include stands above the first
# declaration of its file. This script fails on every #include under SRC that breaks one of
# these rules, naming each line. A new room, or a new folder of core, is added to its table
# before its first source.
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
# The library's start: the one set-up of its services, over every subsystem room.
set(sotto_avvio api platform core documents clients recalls query services professionals
    reports)
set(sotto_host api platform core documents clients recalls query services professionals
    reports avvio)
set(sotto_siblings api platform core)
# The library's entries, at the top of SRC: every subsystem room, but neither the host that
# loads the library nor the libraries beside it.
set(sotto_ api platform core documents clients recalls query services professionals reports
    avvio)
set(stanze api platform core documents clients recalls professionals reports query services
    avvio host siblings)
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
# The rooms whose includes close no circle (a header and its source are one node): every room
# but platform, whose database layer is one engine's internals split over several files.
set(stanze_senza_cerchi api core documents clients recalls professionals reports query services
    avvio host siblings)

file(GLOB_RECURSE sorgenti RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h" "${SRC}/*.c")
list(SORT sorgenti)
set(violazioni "")
set(salite "")
set(tardive "")
set(nodi "")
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
    string(REGEX REPLACE "\\.[^./]+$" "" nodo "${f}")
    if(stanza IN_LIST stanze_senza_cerchi)
        list(APPEND nodi "${nodo}")
    endif()
    file(STRINGS "${SRC}/${f}" righe ENCODING UTF-8)
    set(n 0)
    set(dichiarato FALSE)
    set(in_commento FALSE)
    foreach(riga IN LISTS righe)
        math(EXPR n "${n} + 1")
        if(riga MATCHES "^[ \t]*#[ \t]*include")
            if(dichiarato)
                string(APPEND tardive "  ${f}:${n}: ${riga}\n")
            endif()
            if(NOT riga MATCHES "include[ \t]*[<\"](([A-Za-z_0-9]+)/([A-Za-z_0-9]+)?[^>\"]*)")
                continue()
            endif()
            set(percorso "${CMAKE_MATCH_1}")
            set(inclusa "${CMAKE_MATCH_2}")
            set(cartella_inclusa "${CMAKE_MATCH_3}")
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
            elseif(inclusa STREQUAL stanza AND stanza IN_LIST stanze_senza_cerchi)
                string(REGEX REPLACE "\\.[^./]+$" "" nodo_incluso "${percorso}")
                if(NOT nodo_incluso STREQUAL nodo)
                    list(APPEND archi_${nodo} "${nodo_incluso}")
                    list(APPEND entrate_${nodo_incluso} "${nodo}")
                    string(APPEND riga_${nodo}__${nodo_incluso} "  ${f}:${n}: ${riga}\n")
                endif()
            endif()
        elseif(NOT dichiarato)
            # The first line that is neither blank, a comment nor the preprocessor's (an
            # extern "C" block around a C library's includes included) is a declaration.
            string(STRIP "${riga}" r)
            if(in_commento)
                if(r MATCHES "\\*/")
                    set(in_commento FALSE)
                endif()
            elseif(r MATCHES "^/\\*")
                if(NOT r MATCHES "\\*/")
                    set(in_commento TRUE)
                endif()
            elseif(NOT r STREQUAL "" AND NOT r MATCHES "^(//|#|extern \"C\"|}$)")
                set(dichiarato TRUE)
            endif()
        endif()
    endforeach()
endforeach()

# The circles: nodes nothing includes, and nodes that include nothing left, are taken away
# until none is; the includes among the nodes that remain close a circle or join two.
list(REMOVE_DUPLICATES nodi)
foreach(v IN LISTS nodi)
    set(vivo_${v} TRUE)
endforeach()
set(restanti ${nodi})
while(restanti)
    set(tolti "")
    foreach(v IN LISTS restanti)
        set(esce FALSE)
        foreach(w IN LISTS archi_${v})
            if(vivo_${w})
                set(esce TRUE)
                break()
            endif()
        endforeach()
        set(entra FALSE)
        foreach(w IN LISTS entrate_${v})
            if(vivo_${w})
                set(entra TRUE)
                break()
            endif()
        endforeach()
        if(NOT esce OR NOT entra)
            list(APPEND tolti "${v}")
        endif()
    endforeach()
    if(NOT tolti)
        break()
    endif()
    foreach(v IN LISTS tolti)
        set(vivo_${v} FALSE)
    endforeach()
    list(REMOVE_ITEM restanti ${tolti})
endwhile()
set(cerchi "")
foreach(v IN LISTS restanti)
    set(visti "")
    foreach(w IN LISTS archi_${v})
        if(vivo_${w} AND NOT w IN_LIST visti)
            list(APPEND visti "${w}")
            string(APPEND cerchi "${riga_${v}__${w}}")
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
if(tardive)
    string(APPEND messaggio
        "Includes below the first declaration of their file: they go at the top.\n${tardive}")
endif()
if(cerchi)
    string(APPEND messaggio
        "Includes that close a circle inside a room: the part reaches its window through a "
        "small header of the calls it makes, which the window implements.\n${cerchi}")
endif()
if(messaggio)
    message(FATAL_ERROR "${messaggio}")
endif()
message(STATUS "Every include stays in its room or runs down, and closes no circle (${SRC}).")
