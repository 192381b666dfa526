cmake_minimum_required(VERSION 3.20)

# Every handler of the library's windows runs inside the guard (core/errori/guardia.h):
# signals are connected with core::Collega and windows, widgets and event filters derive from
# core::TConGuardia. This script fails on a source under SRC that connects a signal directly,
# defers a call through Qt, hands a menu's entry or a shortcut a slot of its own, or filters
# events with an eventFilter of its own (its code would run outside the guard), derives a class
# straight from a Qt widget class (its events would), takes events before the guard (an event or
# a native event of its own, a native event filter) or has a timer's, a posted event's or a
# child's handler in a class that is not on the guard, naming each line.
#
# The sources that may do so, one a line, each under its reason. An allowance must name a
# source that does one of those things: one that names nothing (a file gone, or one that no
# longer does any) fails the check too, so that the list keeps only what it must.
set(ammessi
    # The guard itself: its connection, its deferred call and its filter run the handler inside
    # it.
    core/errori/guardia.h
    # The platform room lies below the guard; what it runs there is no window's code.
    # A program waited for in a local event loop: the handlers only note the end and leave the
    # loop.
    platform/os/process.cpp
    # A prompt's dialog cancelled as the window it stands over is hidden: the filter only
    # rejects the toolkit's own dialog, which the waiting command then reads as cancelled.
    platform/ui/qt_prompts.cpp
)
# The check's own test hands it allowances of its fixtures instead, separated by commas.
if(DEFINED AMMESSI)
    string(REPLACE "," ";" ammessi "${AMMESSI}")
endif()

# `testo` with its strings and characters emptied: what they hold is no code.
function(senza_stringhe testo risultato)
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" testo "${testo}")
    string(REGEX REPLACE "'([^'\\\\]|\\\\.)*'" "''" testo "${testo}")
    set(${risultato} "${testo}" PARENT_SCOPE)
endfunction()

# The arguments of the call that `testo` (code, its strings emptied) opens with its first "(",
# at its own level: whatever is nested in parentheses or braces dropped (a lambda's body, a call
# made for an argument). The text ends at the call's ")" if it is there.
function(argomenti_della_chiamata testo risultato)
    string(FIND "${testo}" "(" inizio)
    math(EXPR inizio "${inizio} + 1")
    string(SUBSTRING "${testo}" ${inizio} -1 testo)
    set(prima "")
    while(NOT prima STREQUAL testo)
        set(prima "${testo}")
        string(REGEX REPLACE "\\([^(){}]*\\)|{[^(){}]*}" "" testo "${testo}")
    endwhile()
    string(FIND "${testo}" ")" fine)
    if(fine GREATER_EQUAL 0)
        string(SUBSTRING "${testo}" 0 ${fine} testo)
    endif()
    set(${risultato} "${testo}" PARENT_SCOPE)
endfunction()

# Whether the call of a menu's entry or of a shortcut, read from `testo`, hands it a slot: a
# lambda, or a receiver and its slot (a third argument) as any of Qt's overloads that take one.
function(consegna_slot testo risultato)
    # A lambda keeps its captures among the arguments ("[this]", "[]").
    argomenti_della_chiamata("${testo}" argomenti)
    if(argomenti MATCHES "^[^,]*,[^,]*," OR argomenti MATCHES ", *\\[" OR testo MATCHES "SLOT *\\(")
        set(${risultato} TRUE PARENT_SCOPE)
    else()
        set(${risultato} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Whether `chiamata` (code, its strings emptied) has closed all the parentheses it opened.
function(chiusa chiamata risultato)
    string(REGEX REPLACE "[^(]" "" aperte "${chiamata}")
    string(REGEX REPLACE "[^)]" "" chiuse "${chiamata}")
    string(LENGTH "${aperte}" aperte)
    string(LENGTH "${chiuse}" chiuse)
    if(aperte LESS_EQUAL chiuse)
        set(${risultato} TRUE PARENT_SCOPE)
    else()
        set(${risultato} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Every Qt widget class: those whose name says so, and those of Qt's widgets whose name does not.
set(classe_widget_qt
    "Q[A-Za-z]*(Widget|Dialog|Window|Frame|View|Edit|Button|Box|Label|Menu|Bar|Area)"
    "QAbstractSlider|QDial|QErrorMessage|QLCDNumber|QRubberBand|QSizeGrip|QSlider|QSplashScreen"
    "QSplitter|QSplitterHandle|QTextBrowser|QWizard|QWizardPage")
string(JOIN "|" classe_widget_qt ${classe_widget_qt})

file(GLOB_RECURSE sorgenti RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
list(SORT sorgenti)

# The classes of the sources and what each derives from (basi_<name>), to tell a class on the
# guard, whose event() runs its handlers inside it, from one that is not.
set(testa_classe "(^|[^A-Za-z_0-9])(class|struct)[ \t]+([A-Za-z_0-9]+)[ \t]*(final[ \t]*)?:([^:].*)$")
foreach(f IN LISTS sorgenti)
    file(STRINGS "${SRC}/${f}" teste REGEX "(class|struct)[ \t]")
    foreach(riga IN LISTS teste)
        string(REGEX REPLACE "//.*$" "" riga "${riga}")
        if(riga MATCHES "${testa_classe}")
            string(APPEND basi_${CMAKE_MATCH_3} " ${CMAKE_MATCH_5}")
        endif()
    endforeach()
endforeach()

# Whether the class `nome` derives, through the classes of the sources, from core::TConGuardia.
function(sulla_guardia nome risultato)
    set(da_vedere "${nome}")
    set(visti "")
    while(da_vedere)
        list(POP_FRONT da_vedere c)
        if(c IN_LIST visti)
            continue()
        endif()
        list(APPEND visti "${c}")
        if("${basi_${c}}" MATCHES "(^|[^A-Za-z_0-9])TConGuardia[ \t]*<")
            set(${risultato} TRUE PARENT_SCOPE)
            return()
        endif()
        string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*" nomi "${basi_${c}}")
        foreach(b IN LISTS nomi)
            if(DEFINED basi_${b})
                list(APPEND da_vedere "${b}")
            endif()
        endforeach()
    endwhile()
    set(${risultato} FALSE PARENT_SCOPE)
endfunction()

set(violazioni "")
set(usati "")
foreach(f IN LISTS sorgenti)
    file(STRINGS "${SRC}/${f}" righe)
    set(trovate "")
    # A menu's entry or a shortcut whose call runs on over the next lines: read whole, up to
    # its ")" (a few lines at most), and named by its first line.
    set(chiamata "")
    set(n 0)
    # The class whose body the line lies in, as far as the last class begun above it tells.
    set(classe "")
    foreach(riga IN LISTS righe)
        math(EXPR n "${n} + 1")
        senza_stringhe("${riga}" codice)
        string(REGEX REPLACE "//.*$" "" codice "${codice}")
        if(codice MATCHES "${testa_classe}")
            set(classe "${CMAKE_MATCH_3}")
        endif()
        # A handler that QObject::event() calls: inside the guard only in a class on it.
        set(gestore_fuori FALSE)
        if(codice MATCHES "(^|[^A-Za-z_0-9])void +(([A-Za-z_0-9]+ *:: *)*)(timerEvent|customEvent|childEvent) *\\(")
            # Defined apart (X::timerEvent), the handler is its class's; declared, the one above.
            set(classe_del_gestore "${classe}")
            if(CMAKE_MATCH_2 MATCHES "([A-Za-z_0-9]+) *:: *$")
                set(classe_del_gestore "${CMAKE_MATCH_1}")
            endif()
            sulla_guardia("${classe_del_gestore}" guardata)
            if(NOT guardata)
                set(gestore_fuori TRUE)
            endif()
        endif()
        if(NOT chiamata STREQUAL "")
            string(APPEND chiamata " ${codice}")
            math(EXPR seguito "${seguito} + 1")
        elseif(riga MATCHES "(^|[^A-Za-z_0-9])connect\\("
               OR riga MATCHES "(singleShot|invokeMethod|callOnTimeout)\\("
               OR riga MATCHES "(^|[^A-Za-z_0-9])bool +([A-Za-z_0-9]+ *:: *)*eventFilter *\\("
               OR codice MATCHES "(^|[^A-Za-z_0-9])bool +([A-Za-z_0-9]+ *:: *)*(event|nativeEvent|nativeEventFilter) *\\("
               OR gestore_fuori
               OR riga MATCHES "public +(${classe_widget_qt})([^A-Za-z_0-9]|$)")
            # Indented, so that the message keeps each line whole.
            string(APPEND trovate "  ${f}:${n}: ${riga}\n")
        elseif(codice MATCHES "(^|[^A-Za-z_0-9])(addAction|QShortcut[ A-Za-z_0-9]*) *\\(")
            string(REGEX REPLACE "^.*(addAction|QShortcut)" "\\1" chiamata "${codice}")
            set(prima "  ${f}:${n}: ${riga}\n")
            set(seguito 0)
        endif()
        if(NOT chiamata STREQUAL "")
            chiusa("${chiamata}" finita)
            if(finita OR seguito GREATER_EQUAL 8)
                consegna_slot("${chiamata}" slot)
                if(slot)
                    string(APPEND trovate "${prima}")
                endif()
                set(chiamata "")
            endif()
        endif()
    endforeach()
    if(f IN_LIST ammessi)
        if(trovate)
            list(APPEND usati "${f}")
        endif()
    else()
        string(APPEND violazioni "${trovate}")
    endif()
endforeach()
foreach(a IN LISTS ammessi)
    if(NOT a IN_LIST usati)
        string(APPEND violazioni "  ${a}: an allowance that names nothing (no such source, or "
                                 "none of its lines runs a handler outside the guard)\n")
    endif()
endforeach()
if(violazioni)
    message(FATAL_ERROR
        "Handlers outside the guard: connect with core::Collega, defer with core::Differisci, "
        "derive from core::TConGuardia (a filter overrides FiltroEventi); an allowance names a "
        "source that needs it.\n${violazioni}")
endif()
message(STATUS "Every handler runs inside the guard (${SRC}).")
