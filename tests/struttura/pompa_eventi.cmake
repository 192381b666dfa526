cmake_minimum_required(VERSION 3.20)

# A command lets the events run while it works only through core::PompaEventi, which the guard
# counts as a wait of the command (its window's close and deletion wait until it returns) and
# which keeps input away from the windows beneath. This script fails on every line of a source
# under SRC that pumps events any other way, naming each line:
# - Qt's processEvents, in any form (QCoreApplication::, QApplication::, qApp->, an event
#   dispatcher's), and its sendPostedEvents, which runs the events waiting as a loop would;
# - the platform's pump, ui::deliverPendingEvents, outside the step;
# - a local event loop of its own (QEventLoop: on the stack, with new, std::make_unique or
#   std::make_shared, or a class of its own) outside the places listed, each a wait the guard
#   sees as it sees a question's.
set(ammessi_pompa
    # The pump itself, and the step that is the library's one way to it.
    platform/ui/event_pump.h
    platform/ui/event_pump.cpp
    core/errori/guardia.cpp
)
set(ammessi_ciclo
    # The pump's own loop.
    platform/ui/event_pump.cpp
    # A program waited for in a local event loop, without the user's input.
    platform/os/process.cpp
    # A window shown modal and waited for until it closes, as a dialog's own loop waits.
    core/windows/finestra_modulo.cpp
)
file(GLOB_RECURSE sorgenti RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
list(SORT sorgenti)
set(violazioni "")
foreach(f IN LISTS sorgenti)
    file(STRINGS "${SRC}/${f}" righe)
    set(n 0)
    foreach(riga IN LISTS righe)
        math(EXPR n "${n} + 1")
        if(riga MATCHES "^[ \t]*//")
            continue()
        endif()
        if(riga MATCHES "(processEvents|sendPostedEvents)[ \t]*\\("
           OR (riga MATCHES "deliverPendingEvents[ \t]*\\(" AND NOT f IN_LIST ammessi_pompa)
           OR (riga MATCHES "QEventLoop[ \t]+[A-Za-z_]|QEventLoop[ \t]*[({]|new[ \t]+QEventLoop|make_(unique|shared)[ \t]*<[ \t]*QEventLoop|public[ \t]+QEventLoop"
               AND NOT f IN_LIST ammessi_ciclo))
            string(APPEND violazioni "  ${f}:${n}: ${riga}\n")
        endif()
    endforeach()
endforeach()
# An allowance that names no source any more would let the next file of that name through.
foreach(f IN LISTS ammessi_pompa ammessi_ciclo)
    if(NOT f IN_LIST sorgenti AND EXISTS "${SRC}/platform")
        string(APPEND violazioni "  allowance ${f}: no such source\n")
    endif()
endforeach()
if(violazioni)
    message(FATAL_ERROR
        "Events pumped outside the one step: a command lets events run with core::PompaEventi.\n"
        "${violazioni}")
endif()
message(STATUS "Events are pumped only through the one step (${SRC}).")
