cmake_minimum_required(VERSION 3.20)

# Every handler of the library's windows runs inside the guard (core/errori/guardia.h):
# signals are connected with core::Collega and windows and widgets derive from
# core::TConGuardia. This script fails on a source under SRC that connects a signal directly,
# defers a call through Qt (its slot would run outside the guard), or derives a class straight
# from a Qt widget class (its events would), naming each line.
#
# The sources that may do so, each for its reason:
set(ammessi
    # The guard itself: its one connection runs the slot inside it.
    core/errori/guardia.h
    # The platform room lies below the guard. A program waited for in a local event loop: the
    # handlers only note the end and leave the loop.
    platform/os/process.cpp
    # The same for an HTTP request waited for in a local event loop.
    platform/os/http_post.cpp
    # The termination signal turned into a call on the event loop: the host's call closes the
    # windows, each closing inside its own guard, and ends the loop.
    platform/os/termination.cpp
)
file(GLOB_RECURSE sorgenti RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
list(SORT sorgenti)
set(violazioni "")
foreach(f IN LISTS sorgenti)
    if(f IN_LIST ammessi)
        continue()
    endif()
    file(STRINGS "${SRC}/${f}" righe)
    set(n 0)
    foreach(riga IN LISTS righe)
        math(EXPR n "${n} + 1")
        if(riga MATCHES "(^|[^A-Za-z_0-9])connect\\("
           OR riga MATCHES "(singleShot|invokeMethod|callOnTimeout)\\("
           OR riga MATCHES "public +Q[A-Za-z]*(Widget|Dialog|Window|Frame|View|Edit|Button|Box|Label|Menu|Bar)([^A-Za-z_0-9]|$)")
            # Indented, so that the message keeps each line whole.
            string(APPEND violazioni "  ${f}:${n}: ${riga}\n")
        endif()
    endforeach()
endforeach()
if(violazioni)
    message(FATAL_ERROR
        "Handlers outside the guard: connect with core::Collega, defer with core::Differisci, "
        "derive from core::TConGuardia (a filter overrides FiltroEventi).\n${violazioni}")
endif()
message(STATUS "Every handler runs inside the guard (${SRC}).")
