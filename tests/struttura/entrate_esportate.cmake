cmake_minimum_required(VERSION 3.20)

# The library LIBRARY defines, among its dynamic symbols, exactly the entry functions its
# header HEADER declares (VELMO_EXPORT ... VELMO_CALL Name(...)): no entry missing, nothing
# else beside them, not even the linker's section markers. NM is the toolchain's nm.

file(STRINGS "${HEADER}" righe REGEX "VELMO_EXPORT .*VELMO_CALL [A-Za-z0-9_]+\\(")
set(attese "")
foreach(riga IN LISTS righe)
    string(REGEX MATCH "VELMO_CALL ([A-Za-z0-9_]+)\\(" _ "${riga}")
    list(APPEND attese "${CMAKE_MATCH_1}")
endforeach()
list(LENGTH attese quante)
if(quante EQUAL 0)
    message(FATAL_ERROR "${HEADER} declares no entry")
endif()

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
    OUTPUT_VARIABLE uscita ERROR_VARIABLE errori RESULT_VARIABLE esito)
if(NOT esito EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}: ${errori}")
endif()
string(REPLACE "\n" ";" simboli "${uscita}")
set(trovate "")
foreach(riga IN LISTS simboli)
    # "address type name", the name possibly with a version ("name@@VER").
    if(riga MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
        list(APPEND trovate "${CMAKE_MATCH_1}")
    endif()
endforeach()

set(guasti "")
foreach(nome IN LISTS attese)
    if(NOT nome IN_LIST trovate)
        string(APPEND guasti "\n  missing: ${nome}")
    endif()
endforeach()
foreach(nome IN LISTS trovate)
    if(NOT nome IN_LIST attese)
        string(APPEND guasti "\n  exported beside the entries: ${nome}")
    endif()
endforeach()
if(guasti)
    message(FATAL_ERROR "${LIBRARY}:${guasti}")
endif()
message(STATUS "${LIBRARY} exports its ${quante} entries and nothing else")
