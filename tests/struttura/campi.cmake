cmake_minimum_required(VERSION 3.20)

# Every line field, memo and list of the library is made by core/ui: by its makers (core::Campo,
# core::Statico, core::Memo) or as one of its classes (core::TCampoTesto, core::TMemoTesto and the
# fields core/ui derives from them, the date field), which keep the fields' rules themselves: a
# key pressed with Alt, Ctrl or the system key types nothing, a read-only line field is no Tab
# stop. This script fails on every line of a source under SRC, outside core/ui, that makes a Qt
# text field itself, naming each line:
# - a QLineEdit, QPlainTextEdit, QTextEdit or QTextBrowser made with new, as a value, or through a
#   maker of its own (Componente<QLineEdit>(...), std::make_unique<QLineEdit>(...));
# - a class derived from one of them, or from core/ui's fields (it could type what they refuse:
#   a field with more to do is written in core/ui);
# - a list's delegate made as Qt's own, or derived from Qt's (its cells' editors would be Qt's
#   line fields): a list whose cells are typed into has core::TDelegatoCampi or a delegate
#   derived from it;
# - a list or grid (QTableView, QListView, QTreeView, QColumnView, their item widgets
#   QTableWidget, QListWidget, QTreeWidget) made with new, as a value or through a maker of its
#   own, or a class derived from one of them or from QAbstractItemView: every list is made by
#   core::Vista, core::VistaDiScelta or core::VistaPer, or derives from core::TVista<...>, which
#   give it the keyboard of every list as it is made (tastiera_griglie.h).
# A class is derived from one of them whether the base is named with its access word or with
# none (`struct G : QTableView {};`, `class M : core::TConGuardia<QPlainTextEdit>`).
# A class is made the same through another name for it (using Tabella = QTableView; typedef
# QLineEdit Campo;), in its own source or another, and through a name for that name: such a name
# is checked as the class it stands for, and each line that makes or derives through it is
# named (the line that only gives the name makes nothing).
# The fields Qt makes inside its own widgets are not ours to make and no line of ours names them:
# an editable combo box's line, a spin box's, the line of Qt's input dialog. Only what the
# sources construct is checked; naming the classes (a pointer, a cast, a search among a window's
# children) is free.
set(testo "Q(LineEdit|PlainTextEdit|TextEdit|TextBrowser)")
set(campi_di_core "T(CampoTesto|MemoTesto|EditData)")
set(delegati "Q(Styled)?ItemDelegate")
set(viste "Q((Table|List|Tree)(View|Widget)|ColumnView)")
set(fine "([^A-Za-z_0-9]|$)")
# core/ui's makers of the lists name the class they make: core::Vista<QTableView>(...),
# core::VistaDiScelta<QListWidget>(...), core::VistaPer<QTableWidget>(uso, ...), public
# core::TVista<QTableView>.
set(makers_delle_viste "(core::)?(Vista|VistaDiScelta|VistaPer|TVista)[ \t]*<[^<>]*>")
# Other names for the classes: every `using Nome = ...;` and `typedef ... Nome;` of the sources,
# core/ui's too (a name given there may be used elsewhere), a name standing for a class it names
# (a pointer or a reference to one makes nothing), or for another such name.
set(parola "[A-Za-z_][A-Za-z_0-9]*")
set(alias_di "(using[ \t]+${parola}[ \t]*=[^;=]*;|typedef[^;]*;)")
file(GLOB_RECURSE sorgenti RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
list(SORT sorgenti)
set(nomi "")
set(mete "")
foreach(f IN LISTS sorgenti)
    file(STRINGS "${SRC}/${f}" righe ENCODING UTF-8 REGEX "(using|typedef)")
    foreach(riga IN LISTS righe)
        string(REGEX REPLACE "//.*$" "" codice "${riga}")
        string(REGEX MATCHALL "${alias_di}" alias "${codice}")
        foreach(a IN LISTS alias)
            if(a MATCHES "^using[ \t]+(${parola})[ \t]*=[ \t]*([^;]*)")
                set(nome "${CMAKE_MATCH_1}")
                set(meta "${CMAKE_MATCH_2}")
            elseif(a MATCHES "^typedef[ \t]+(.*[^A-Za-z_0-9])(${parola})[ \t]*[;\\]*$")
                set(nome "${CMAKE_MATCH_2}")
                set(meta "${CMAKE_MATCH_1}")
            else()
                continue()
            endif()
            string(REGEX REPLACE "${makers_delle_viste}" "Vista" meta "${meta}")
            if(NOT meta MATCHES "[*&(]")
                list(APPEND nomi "${nome}")
                list(APPEND mete "${meta}")
            endif()
        endforeach()
    endforeach()
endforeach()
# Each kind of class with the names that stand for it, until no name is added.
function(con_gli_alias classi risultato)
    set(tutte "${classi}")
    set(aggiunto TRUE)
    while(aggiunto)
        set(aggiunto FALSE)
        set(i 0)
        foreach(nome IN LISTS nomi)
            list(GET mete ${i} meta)
            math(EXPR i "${i} + 1")
            if(NOT "|${tutte}|" MATCHES "\\|${nome}\\|" AND
               meta MATCHES "(^|[^A-Za-z_0-9])(${tutte})([^A-Za-z_0-9]|$)")
                string(APPEND tutte "|${nome}")
                set(aggiunto TRUE)
            endif()
        endforeach()
    endwhile()
    set(${risultato} "(${tutte})" PARENT_SCOPE)
endfunction()
# What qualifies a class's name (::QLineEdit, altrove::Tabella), and a base class's name after
# it or inside a template (core::TConGuardia<QLineEdit>).
set(qualifica "([A-Za-z_0-9:]*::)?")
set(base "([A-Za-z_0-9:]*<[ \t]*|[A-Za-z_0-9:]*::)?")
# A base named with no access word (`struct G : QTableView {}`, private for a class, public for
# a struct): first after the colon of a class's head, whether the head starts the line or the
# colon starts a line of its own, or after another base's comma; the name ends the base (a comma,
# the brace, a template's close or the line's end follows it), so that a constructor's call of a
# base or a `? :` is not taken for one.
set(testa "(^[ \t]*|class[ \t][A-Za-z_0-9 \t]*|struct[ \t][A-Za-z_0-9 \t]*):")
set(senza_accesso "${testa}[ \t]*([^;{]*,|virtual[ \t])?[ \t]*${base}")
set(fine_base "[ \t]*([,{>]|$)")
con_gli_alias("${testo}" testo)
con_gli_alias("${campi_di_core}" campi_di_core)
con_gli_alias("${delegati}" delegati)
con_gli_alias("${viste}|QAbstractItemView" viste_e_astratta)
con_gli_alias("${viste}" viste)

set(regole
    # made with new
    "(^|[^A-Za-z_0-9])new[ \t]+${qualifica}${testo}${fine}"
    # its class given to a maker: Componente<QLineEdit>(...), std::make_unique<QLineEdit>(...)
    "<[ \t]*${qualifica}${testo}[ \t]*>[ \t]*[({]"
    # a value: QLineEdit campo(...); QLineEdit campo;
    "(^|[^A-Za-z_0-9:<*&])${testo}[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*[({;]"
    # derived from: public QLineEdit, public core::TConGuardia<QLineEdit>, public core::TCampoTesto
    "(public|protected|private)[ \t]+${base}(${testo}|${campi_di_core})${fine}"
    "${senza_accesso}(${testo}|${campi_di_core})${fine_base}"
    # a delegate of Qt's own: new QStyledItemDelegate(...), public QStyledItemDelegate
    "(^|[^A-Za-z_0-9])new[ \t]+${qualifica}${delegati}${fine}"
    "(public|protected|private)[ \t]+(::)?${delegati}${fine}"
    "${senza_accesso}${delegati}${fine_base}"
    # a list or grid: new QTableView(...), std::make_unique<QListWidget>(...), QTreeView v;
    "(^|[^A-Za-z_0-9])new[ \t]+${qualifica}${viste}${fine}"
    "<[ \t]*${qualifica}${viste}[ \t]*>[ \t]*[({]"
    "(^|[^A-Za-z_0-9:<*&])${viste}[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*[({;]"
    # derived from one: public QTableView, public core::TConGuardia<QListWidget>
    "(public|protected|private)[ \t]+${base}${viste_e_astratta}${fine}"
    "${senza_accesso}${viste_e_astratta}${fine_base}"
)

set(violazioni "")
foreach(f IN LISTS sorgenti)
    if(f MATCHES "^core/ui/")
        continue()
    endif()
    file(STRINGS "${SRC}/${f}" righe ENCODING UTF-8)
    set(n 0)
    foreach(riga IN LISTS righe)
        math(EXPR n "${n} + 1")
        # What a line comment says is no code.
        string(REGEX REPLACE "//.*$" "" codice "${riga}")
        # The name given makes nothing; what is made through it is checked below.
        string(REGEX REPLACE "${alias_di}" "" codice "${codice}")
        string(REGEX REPLACE "${makers_delle_viste}" "Vista" codice "${codice}")
        foreach(regola IN LISTS regole)
            if(codice MATCHES "${regola}")
                # Indented, so that the message keeps each line whole.
                string(APPEND violazioni "  ${f}:${n}: ${riga}\n")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()
if(violazioni)
    message(FATAL_ERROR
        "Line fields, memos and lists made outside core/ui: make them with core::Campo, "
        "core::Statico or core::Memo (or as core::TCampoTesto, core::TMemoTesto), a list's "
        "delegate as core::TDelegatoCampi, so that a key with Alt, Ctrl or the system key types "
        "nothing and a read-only field takes no Tab stop, and a list or grid with core::Vista "
        "or core::VistaDiScelta (or derived from core::TVista), so that it has the keyboard of "
        "every list.\n"
        "${violazioni}")
endif()
message(STATUS "Every line field, memo and list is made by core/ui (${SRC}).")
