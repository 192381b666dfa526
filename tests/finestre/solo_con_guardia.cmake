# Every handler of the library's windows runs inside the guard: signals are connected with
# core::Collega and windows derive from core::TConGuardia. This script fails on a source of
# src/ (the platform room and the host aside, which have no windows of the library) that
# connects a signal directly, defers a call through Qt, or derives a window straight from a Qt
# widget class.
file(GLOB_RECURSE sorgenti "${SRC}/*.cpp" "${SRC}/*.h")
set(violazioni "")
foreach(f IN LISTS sorgenti)
    if(f MATCHES "/src/(platform|host)/" OR f MATCHES "/core/windows/guardia\\.h$")
        continue()
    endif()
    file(STRINGS "${f}" righe)
    set(n 0)
    foreach(riga IN LISTS righe)
        math(EXPR n "${n} + 1")
        if(riga MATCHES "(^|[^A-Za-z_])connect\\(" OR riga MATCHES "QObject::connect"
           OR riga MATCHES "singleShot\\(" OR riga MATCHES "invokeMethod\\("
           OR riga MATCHES "class [A-Za-z_]+ *: *public Q(Widget|Dialog|MainWindow|Frame|[A-Za-z]*View|LineEdit|PushButton|GroupBox)[ ,{]*$")
            string(APPEND violazioni "${f}:${n}: ${riga}\n")
        endif()
    endforeach()
endforeach()
if(violazioni)
    message(FATAL_ERROR "handlers outside the guard:\n${violazioni}")
endif()
