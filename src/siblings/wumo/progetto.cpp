/*
 * Reads the text of a print project into a Progetto in two stages. Albero turns the lines into a
 * tree of Sezione without interpreting names or values; Interprete then walks the tree, converts
 * lengths to millimetres and builds the page, the text objects and at most one table. Two styles
 * of project end in the same cells: nested Line and Column sections pass through LeggiCella,
 * one-line column entries through CellaElenco. Scale and layer conditions are state of the
 * interpreter and must be known before the objects that use them. LeggiConfronto and Soddisfatto
 * parse and evaluate conditions on the data.
 */
#include "siblings/wumo/progetto.h"

#include "core/text/annidamento.h"
#include "platform/os/codepage.h"
#include "platform/os/file_read.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace wumo {

namespace {

// The project text as a tree: "[Name]" opens a section, "key=value" lines belong to the
// section above them, "{" ... "}" hold the sections nested in the section before the brace.
struct Sezione
{
    QString nome;
    // A list in file order and not a map, because the column entries all share the key "," and
    // their order is the order of the columns.
    QList<std::pair<QString, QString>> chiavi;
    QList<Sezione> figli;

    // The first of several equal keys wins, whatever its case. No value means the key is absent,
    // which callers tell apart from a key that is present but empty.
    std::optional<QString> Valore(const QString& chiave) const
    {
        for (const auto& [k, v] : chiavi)
            if (k.compare(chiave, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    }
    // The default stands in for an absent key only; "Key=" gives the empty string.
    QString Testo(const QString& chiave, const QString& predefinito = {}) const
    {
        return Valore(chiave).value_or(predefinito);
    }
    // Here the default also replaces a value that is empty or not wholly a number, such as "12mm".
    double Numero(const QString& chiave, double predefinito = 0) const
    {
        bool ok = false;
        const double d = Testo(chiave).trimmed().toDouble(&ok);
        return ok ? d : predefinito;
    }
    // The default applies to an absent key only: a value that is present but not one of these four
    // words is false even where the default is true.
    bool Vero(const QString& chiave, bool predefinito) const
    {
        const auto v = Valore(chiave);
        if (!v)
            return predefinito;
        const QString s = v->trimmed().toLower();
        return s == u"1" || s == u"true" || s == u"-1" || s == u"yes";
    }
    bool Nome(const char* n) const
    {
        return nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    }
};

Sezione Albero(const QString& testo, const QString& file)
{
    Sezione radice;
    // Each level: the section whose children are being read, and the section the next keys
    // belong to.
    struct Livello
    {
        Sezione* contenitore;
        Sezione* corrente;
    };
    // The bottom level is the root and is not removed, so pila.last() can be relied on; keys
    // before the first header land in the root.
    QList<Livello> pila{{&radice, &radice}};
    const QStringList righe = testo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& grezza : righe) {
        const QString r = grezza.trimmed();
        if (r.isEmpty() || r.startsWith(u';') || r.startsWith(QLatin1String("//")))
            continue;
        // This reference points into the stack and must not be used after an append or a
        // removeLast below.
        Livello& l = pila.last();
        if (r == u"{") {
            // The tree is dropped by recursion: a project nested without end would end the
            // host on its stack.
            if (pila.size() > core::kLivelliMassimi)
                throw core::ErroreUtente(
                    QStringLiteral("Il progetto di stampa \"%1\" non è leggibile: %2.")
                        .arg(QDir::toNativeSeparators(file), core::MessaggioAnnidamento()));
            // Headers read from here on become children of the section before the brace, and until
            // the first of them keys still go to that section. "[Table] { [Line] { [Column]", one
            // item per line, thus gives a Column inside a Line inside a Table.
            pila.append(Livello{l.corrente, l.corrente});
        } else if (r == u"}") {
            // A closing brace too many is ignored.
            if (pila.size() > 1)
                pila.removeLast(); // keys after the brace go back to the section before it
        } else if (r.startsWith(u'[') && r.endsWith(u']')) {
            Sezione nuova;
            nuova.nome = r.mid(1, r.size() - 2).trimmed();
            l.contenitore->figli.append(nuova);
            // Must point at the copy in the list and be set again after each append, since growing
            // the list may move its elements. Earlier siblings can move because no level of the
            // stack points at them any more.
            l.corrente = &l.contenitore->figli.last();
            // The sections above keep their addresses: a list only grows at its own level.
        } else if (r.startsWith(u',')) {
            // An entry of a column list: ",Width=...,Text=..." in one line.
            l.corrente->chiavi.append({QStringLiteral(","), r.mid(1)});
        } else if (const qsizetype uguale = r.indexOf(u'='); uguale > 0) {
            // Split at the first equals sign only, so "LCondition=Tipo=1" has the key LCondition
            // and the value "Tipo=1".
            l.corrente->chiavi.append({r.left(uguale).trimmed(), r.mid(uguale + 1)});
        }
        // Anything else is a line of a kind this library does not know: passed over.
    }
    return radice;
}

// The quote character of the projects' text expressions (code 168 of the Windows code page).
constexpr char16_t kVirgoletta = u'\u00A8';

QString SenzaVirgolette(const QString& testo)
{
    const QString t = testo.trimmed();
    // The size test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (t.size() >= 2 && t.startsWith(kVirgoletta) && t.endsWith(kVirgoletta))
        return t.mid(1, t.size() - 2);
    return testo;
}

// "a=1,b=(1,2),Text=..." split at the commas outside brackets and quotes; the text, always the
// last attribute, keeps its commas.
QList<std::pair<QString, QString>> Attributi(const QString& riga)
{
    QList<std::pair<QString, QString>> out;
    int profondita = 0;
    bool virgolette = false;
    qsizetype inizio = 0;
    // Adds the piece between inizio and fine if it has a name before an equals sign, then moves
    // past the comma in either case. "Width=100,B=(1,2),Text=a,b" gives Width with "100", B with
    // "(1,2)" and Text with "a,b".
    auto aggiungi = [&](qsizetype fine) {
        const QString pezzo = riga.mid(inizio, fine - inizio);
        const qsizetype uguale = pezzo.indexOf(u'=');
        if (uguale > 0)
            out.append({pezzo.left(uguale).trimmed(), pezzo.mid(uguale + 1)});
        inizio = fine + 1;
    };
    for (qsizetype k = 0; k < riga.size(); ++k) {
        const QChar c = riga[k];
        // Tested only at the start of an attribute, so a longer name that ends in "Text" does not
        // match. The comma before it has already closed the previous piece, and nothing is pending
        // when the function returns here.
        if (profondita == 0 && !virgolette && (k == 0 || riga[k - 1] == u',') &&
            QStringView(riga).mid(k).startsWith(QLatin1String("Text="))) {
            out.append({QStringLiteral("Text"), riga.mid(k + 5)});
            return out;
        }
        // Brackets within quotes do not count, and the depth stops at zero: below it, a stray
        // closing bracket would keep later commas from splitting.
        if (c == kVirgoletta)
            virgolette = !virgolette;
        else if (!virgolette && (c == u'(' || c == u'{'))
            ++profondita;
        else if (!virgolette && (c == u')' || c == u'}'))
            profondita = std::max(0, profondita - 1);
        else if (!virgolette && profondita == 0 && c == u',')
            aggiungi(k);
    }
    aggiungi(riga.size());
    return out;
}

// A font as the list projects write it: {(r,g,b),size,-16,0,0,0,weight,italic,...,face}.
std::optional<Carattere> LeggiCarattere(const QString& testo)
{
    QString t = testo.trimmed();
    if (!t.startsWith(u'{') || !t.endsWith(u'}'))
        return std::nullopt;
    t = t.mid(1, t.size() - 2);
    QStringList parti;
    int profondita = 0;
    QString pezzo;
    for (const QChar c : t) {
        if (c == u'(')
            ++profondita;
        else if (c == u')')
            --profondita;
        // Only commas outside round brackets separate, so the colour "(255,0,0)" stays together as
        // part 0 and the size is part 1.
        if (c == u',' && profondita == 0) {
            parti << pezzo;
            pezzo.clear();
        } else {
            pezzo += c;
        }
    }
    parti << pezzo;
    // Parts up to index 7 are read below.
    if (parti.size() < 8)
        return std::nullopt;
    Carattere c;
    // A size that is not a number reads as 0 and, like one of 200 or more, leaves the default of
    // Carattere.
    const double punti = parti[1].trimmed().toDouble();
    if (punti > 0 && punti < 200)
        c.punti = punti;
    // The colour comes first, as the writer's (red,green,blue); a project without one, or
    // with one this library cannot read, prints black as it always did.
    static const QRegularExpression rgb(QStringLiteral(
        "^\\s*\\(\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*\\)\\s*$"));
    // The pattern admits three digits, hence up to 999; the test on 255 keeps such a value from
    // reaching QColor.
    if (const auto m = rgb.match(parti[0]); m.hasMatch()) {
        const int r = m.captured(1).toInt(), g = m.captured(2).toInt(), b = m.captured(3).toInt();
        if (r <= 255 && g <= 255 && b <= 255)
            c.colore = QColor(r, g, b);
    }
    // A threshold rather than an exact weight: 700 is bold, 400 is not.
    c.grassetto = parti[6].trimmed().toInt() >= 600;
    c.corsivo = parti[7].trimmed().toInt() != 0;
    if (!parti.last().trimmed().isEmpty())
        c.nome = parti.last().trimmed();
    return c;
}

class Interprete
{
public:
    explicit Interprete(const QString& file) : file_(file) {}

    Progetto Leggi(const Sezione& radice)
    {
        Progetto p;
        p.file = file_;
        bool descrizione = false;
        // The column and line lists of a list project follow their object as sections of
        // their own: they are given back to it. Layers give their page condition to the
        // objects on them.
        QList<Sezione> sezioni;
        for (const Sezione& s : radice.figli) {
            // An attached list is not added to sezioni, so the Object stays last and takes the
            // lists that follow it as well: Object, HeaderColumns, Columns become one Object with
            // two children.
            if (!sezioni.isEmpty() && sezioni.last().Nome("Object") &&
                (s.Nome("Columns") || s.Nome("Columns1") || s.Nome("HeaderColumns") ||
                 s.Nome("Lines") || s.Nome("ColumnsX") || s.Nome("GroupColumnsX")))
                sezioni.last().figli << s;
            else
                sezioni << s;
            // Gathered in this first pass so that an object may stand before its layer in the
            // file.
            if (s.Nome("Layer"))
                livelli_[static_cast<int>(s.Numero(QStringLiteral("LayerID"), -1))] =
                    s.Testo(QStringLiteral("Condition"));
        }
        // Second pass, in file order: the scale found in a description holds for the sections
        // after it.
        for (const Sezione& s : sezioni) {
            if (s.Nome("List description") || s.Nome("Label description")) {
                descrizione = true;
                // A thousandth of an inch is 0.0254 mm, so a width of 8500 units becomes 215.9 mm.
                const QString unita = s.Testo(QStringLiteral("Units")).toLower();
                // Thousandths of an inch for inch projects, else of a millimetre.
                if (unita.startsWith(u"inch"))
                    scala_ = 0.0254;
            } else if (s.Nome("Layout")) {
                Pagina(s, p);
            } else if (s.Nome("Object") || s.Nome("Text") || s.Nome("Table")) {
                Oggetto(s, p);
            }
        }
        // Any one of the three is enough: a described project may be empty, and one without a
        // description is accepted once it has a text object or a table.
        if (!descrizione && p.testi.isEmpty() && !p.tabella)
            throw core::ErroreUtente(
                QStringLiteral("Il file \"%1\" non è un progetto di stampa leggibile.")
                    .arg(QFileInfo(file_).fileName()));
        return p;
    }

private:
    double Mm(const Sezione& s, const char* chiave, double predefinito = 0) const
    {
        // The default is given in millimetres while Numero works in project units, so it is
        // divided by the scale first and comes out unchanged; a stored 210000 at scale 0.001 gives
        // 210.
        return s.Numero(QLatin1String(chiave), predefinito / scala_) * scala_;
    }

    void Pagina(const Sezione& s, Progetto& p) const
    {
        double x = Mm(s, "xSize", 210);
        double y = Mm(s, "ySize", 297);
        // One unusable size discards both, so that a good width is not paired with a height from
        // A4.
        if (x <= 0 || y <= 0) {
            x = 210;
            y = 297;
        }
        // 2 means landscape; without the key the sizes decide. With sizes 210 by 297 and
        // Orientation=2 the swap below gives 297 by 210.
        p.orizzontale = s.Numero(QStringLiteral("Orientation"), x > y ? 2 : 1) == 2;
        // The orientation wins over sizes given the other way round.
        if (p.orizzontale != (x > y))
            std::swap(x, y);
        p.pagina = QSizeF(x, y);
    }

    QRectF Area(const Sezione& s) const
    {
        // Rect=(left,top,right,bottom) of the list projects, else Left, Top, Width, Height.
        static const QRegularExpression rect(
            QStringLiteral("^\\s*\\(\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*,\\s*(-?\\d+"
                           ")\\s*\\)\\s*$"));
        if (const auto m = rect.match(s.Testo(QStringLiteral("Rect"))); m.hasMatch()) {
            const double l = m.captured(1).toDouble() * scala_,
                         t = m.captured(2).toDouble() * scala_,
                         r = m.captured(3).toDouble() * scala_,
                         b = m.captured(4).toDouble() * scala_;
            // Corners become a size: (10000,20000,110000,50000) at scale 0.001 is left 10, top 20,
            // width 100, height 30. Corners given in reverse order give a size of zero, not a
            // negative one.
            return QRectF(l, t, std::max(0.0, r - l), std::max(0.0, b - t));
        }
        return QRectF(Mm(s, "Left"), Mm(s, "Top"), Mm(s, "Width"), Mm(s, "Height"));
    }

    Condizione LeggiCondizione(const Sezione& s) const
    {
        // An absent key counts as True and does not look at the layer; only a key that is present
        // but empty goes on to it.
        QString c = s.Testo(QStringLiteral("Condition"), QStringLiteral("True")).trimmed();
        if (c.isEmpty()) {
            // An object on a layer takes the layer's condition.
            const int livello = static_cast<int>(s.Numero(QStringLiteral("LayerID"), -1));
            c = livelli_.value(livello).trimmed();
        }
        // Blanks and case are removed so that one spelling covers the variants: "Not LastPage()"
        // becomes "notlastpage()".
        c.remove(u' ');
        c = c.toLower();
        if (c.isEmpty() || c == u"true" || c == u"1")
            return Condizione::Sempre;
        if (c == u"false" || c == u"0")
            return Condizione::Mai;
        if (c == u"firstpage()")
            return Condizione::PrimaPagina;
        if (c == u"lastpage()")
            return Condizione::UltimaPagina;
        if (c == u"page()=1" || c == u"page$()=\"1\"")
            return Condizione::PrimaPagina;
        if (c == u"page()<>1" || c == u"page()>1")
            return Condizione::NonPrimaPagina;
        if (c == u"notfirstpage()" || c == u"!firstpage()")
            return Condizione::NonPrimaPagina;
        if (c == u"notlastpage()" || c == u"!lastpage()")
            return Condizione::NonUltimaPagina;
        // A condition on the data, such as "Tipo = 1", ends here as well: it does not restrict the
        // pages, and ConfrontoDi keeps it separately as a comparison.
        return Condizione::Sempre;
    }

    static std::optional<Confronto> ConfrontoDi(const Sezione& s)
    {
        return LeggiConfronto(s.Testo(QStringLiteral("Condition")));
    }

    static Testo LeggiTesto(const Sezione& s, double puntiPredefiniti)
    {
        Testo t;
        t.espressione = Espressione::Leggi(SenzaVirgolette(s.Testo(QStringLiteral("Text"))));
        const int a = static_cast<int>(s.Numero(QStringLiteral("Align"), 0));
        t.allineamento = a == 1   ? Allineamento::Centro
                         : a == 2 ? Allineamento::Destra
                                  : Allineamento::Sinistra;
        // Table and text lines wrap unless told otherwise, the opposite of a list column in
        // CellaElenco.
        t.aCapo = s.Vero(QStringLiteral("LineWrap"), true);
        const QString font = s.Testo(QStringLiteral("Font")).trimmed();
        if (!font.isEmpty())
            t.carattere.nome = font;
        // Numero covers an absent or unreadable size; the test after it covers zero and negative
        // ones.
        t.carattere.punti = s.Numero(QStringLiteral("Size"), puntiPredefiniti);
        if (t.carattere.punti <= 0)
            t.carattere.punti = puntiPredefiniti;
        t.carattere.grassetto = s.Vero(QStringLiteral("Bold"), false);
        t.carattere.corsivo = s.Vero(QStringLiteral("Italic"), false);
        return t;
    }

    static std::optional<QColor> Colore(const QString& testo)
    {
        static const QRegularExpression rgb(
            QStringLiteral("^\\s*RGB\\s*\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        if (const auto m = rgb.match(testo); m.hasMatch())
            return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        bool ok = false;
        const qlonglong n = testo.trimmed().toLongLong(&ok);
        // For example 255 is pure red, 65280 pure green and 16711680 pure blue. A negative number
        // gives no colour.
        if (ok && n >= 0) // a Windows colour: red + 256 green + 65536 blue
            return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
        return std::nullopt;
    }

    Cella LeggiCella(const Sezione& s) const
    {
        Cella c;
        c.larghezza = Mm(s, "Width");
        c.testo = LeggiTesto(s, 10);
        c.bordoSinistro = s.Vero(QStringLiteral("FrameLeft"), false);
        c.bordoSopra = s.Vero(QStringLiteral("FrameTop"), false);
        c.bordoDestro = s.Vero(QStringLiteral("FrameRight"), false);
        c.bordoSotto = s.Vero(QStringLiteral("FrameBottom"), false);
        // The colour is looked at only when the cell is filled; one that cannot be read leaves the
        // cell without a background.
        if (s.Vero(QStringLiteral("BackgroundFilled"), false))
            c.sfondo = Colore(s.Testo(QStringLiteral("BackgroundColor")));
        return c;
    }

    // The lines of a table part: "[Line]" sections, each with its "[Column]" sections.
    QList<RigaTabella> Righe(const Sezione& parte) const
    {
        QList<RigaTabella> righe;
        for (const Sezione& l : parte.figli) {
            if (!l.Nome("Line"))
                continue;
            RigaTabella riga;
            for (const Sezione& c : l.figli)
                if (c.Nome("Column"))
                    riga << LeggiCella(c);
            // Columns= says how many of the blocks count; missing blocks are not made up.
            const int n = static_cast<int>(l.Numero(QStringLiteral("Columns"), riga.size()));
            // Can only shorten the row: of four blocks, Columns=3 drops the last, while Columns=6
            // leaves the four.
            if (n >= 0 && n < riga.size())
                riga.resize(n);
            // The condition belongs to the line, but a row is handled as a list of cells, so each
            // cell carries a copy.
            if (const auto c = ConfrontoDi(l))
                for (Cella& cella : riga)
                    cella.condizioneRiga = c;
            righe << riga;
        }
        return righe;
    }

    // A column entry of a list project: ",Width=..,Align=2,..,Fit=1,..,Text=¨expr¨".
    Cella CellaElenco(const QString& voce, const Carattere& base) const
    {
        Cella c;
        c.testo.carattere = base;
        c.testo.aCapo = false; // a list column is one line unless it fits its text (Fit=1)
        // An attribute not named below is passed over, and one that is missing leaves what the
        // cell started with, such as the table's base font.
        for (const auto& [k, v] : Attributi(voce)) {
            if (k.compare(u"Width", Qt::CaseInsensitive) == 0) {
                c.larghezza = v.trimmed().toDouble() * scala_;
            } else if (k.compare(u"Align", Qt::CaseInsensitive) == 0) {
                const int a = v.trimmed().toInt();
                c.testo.allineamento = a == 1   ? Allineamento::Centro
                                       : a == 2 ? Allineamento::Destra
                                                : Allineamento::Sinistra;
            } else if (k.compare(u"Fit", Qt::CaseInsensitive) == 0) {
                c.testo.aCapo = v.trimmed() == u"1";
            } else if (k.compare(u"Font", Qt::CaseInsensitive) == 0) {
                // A font that cannot be read leaves the base font in place.
                if (const auto f = LeggiCarattere(v))
                    c.testo.carattere = *f;
            } else if (k.compare(u"Text", Qt::CaseInsensitive) == 0) {
                c.testo.espressione = Espressione::Leggi(SenzaVirgolette(v));
            }
        }
        return c;
    }

    // A column list ([Columns], [Columns1], [HeaderColumns]) as one table line.
    RigaTabella LineaElenco(const Sezione& elenco, const Carattere& base) const
    {
        RigaTabella riga;
        for (const auto& [k, v] : elenco.chiavi)
            if (k == u",")
                riga << CellaElenco(v, base);
        // List projects name the line's condition LCondition; it is copied into the cells just as
        // Righe does.
        QString condizione = elenco.Testo(QStringLiteral("LCondition")).trimmed();
        if (const auto c = LeggiConfronto(condizione))
            for (Cella& cella : riga)
                cella.condizioneRiga = c;
        return riga;
    }

    void Oggetto(const Sezione& s, Progetto& p) const
    {
        // ObjectID decides the kind and the section's name is only its default: Table means 6,
        // Text means 1, and an Object without an id gets 0 and builds nothing.
        const int id =
            static_cast<int>(s.Numero(QStringLiteral("ObjectID"), s.Nome("Table")  ? 6
                                                                  : s.Nome("Text") ? 1
                                                                                   : 0));
        const QString nome = s.Testo(QStringLiteral("ObjectName"));
        if (id == 1) {
            OggettoTesto o;
            o.nome = nome;
            o.area = Area(s);
            o.condizione = LeggiCondizione(s);
            o.confronto = ConfrontoDi(s);
            for (const Sezione& l : s.figli) {
                if (l.Nome("Line"))
                    o.righe << LeggiTesto(l, 10);
                if (l.Nome("Lines"))
                    for (const auto& [k, v] : l.chiavi)
                        if (k == u",") {
                            // Only the text of the cell is kept, so its width plays no part;
                            // wrapping is forced on whatever Fit says.
                            Cella c = CellaElenco(v, Carattere{});
                            c.testo.aCapo = true;
                            o.righe << c.testo;
                        }
            }
            p.testi << o;
        } else if (id == 6 && !p.tabella) {
            // One table per project: a second one is passed over.
            OggettoTabella t;
            t.nome = nome;
            t.area = Area(s);
            t.condizione = LeggiCondizione(s);
            t.confronto = ConfrontoDi(s);
            t.righeFluenti = s.Vero(QStringLiteral("RowsFlow"), false);
            // Read before the children because the column lists need it as the font of entries
            // without one of their own.
            const Carattere base =
                LeggiCarattere(s.Testo(QStringLiteral("Font"))).value_or(Carattere{});
            for (const Sezione& parte : s.figli) {
                if (parte.Nome("HeaderColumns")) {
                    RigaTabella r = LineaElenco(parte, base);
                    // CellaElenco reads no frame attributes, so the rule under the headings and
                    // their bold face are set here, over whatever font the entry gave.
                    for (Cella& c : r) {
                        c.bordoSotto = true;
                        c.testo.carattere.grassetto = true;
                    }
                    t.intestazione << r;
                } else if (parte.Nome("Columns")) {
                    t.corpo << LineaElenco(parte, base);
                } else if (parte.Nome("Columns1")) {
                    // Becomes a further line of each body row, after those already added, with a
                    // rule above it.
                    RigaTabella r = LineaElenco(parte, base);
                    for (Cella& c : r)
                        c.bordoSopra = true;
                    t.corpo << r;
                } else if (parte.Nome("Header"))
                    t.intestazione << Righe(parte);
                else if (parte.Nome("Body") || parte.Nome("Data"))
                    t.corpo << Righe(parte);
                else if (parte.Nome("Footer"))
                    t.piede << Righe(parte);
            }
            // Once this is set, the test on p.tabella above turns away any later table.
            p.tabella = t;
        }
        // Other objects (pictures, lines, rectangles) are not printed by this library.
    }

    QString file_;
    double scala_ = 0.001;        // project units to millimetres
    QHash<int, QString> livelli_; // layer conditions by LayerID
};

} // namespace

std::optional<Confronto> LeggiConfronto(const QString& testo)
{
    // A name takes no brackets, so a page test such as "Page()=1" does not match and is left to
    // LeggiCondizione.
    static const QRegularExpression forma(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*)\\s*(=|==|<>|!=)\\s*(.*?)\\s*$"));
    const auto m = forma.match(testo);
    if (!m.hasMatch())
        return std::nullopt;
    QString valore = m.captured(3);
    // Removes one matching pair of quotes: Tipo<>"A" gives the name Tipo, the value A and diverso
    // set.
    if (valore.size() >= 2 && ((valore.startsWith(u'"') && valore.endsWith(u'"')) ||
                               (valore.startsWith(u'\'') && valore.endsWith(u'\''))))
        valore = valore.mid(1, valore.size() - 2);
    return Confronto{m.captured(1), valore, m.captured(2) == u"<>" || m.captured(2) == u"!="};
}

bool Soddisfatto(const Confronto& c, const QString& valore)
{
    bool n1 = false, n2 = false;
    const double a = valore.trimmed().toDouble(&n1);
    const double b = c.valore.trimmed().toDouble(&n2);
    // Compared as numbers only if both sides are numbers, so "1.00" equals "1". Otherwise the
    // trimmed texts must agree, case included; an empty value is not a number and so differs from
    // "0".
    const bool uguale = n1 && n2 ? a == b : valore.trimmed() == c.valore.trimmed();
    // With diverso set the answer is inverted: equal values satisfy "=" and fail "<>".
    return uguale != c.diverso;
}

Progetto LeggiProgettoDaTesto(const QString& testo, const QString& nome)
{
    // The name serves the error messages and also becomes the file of the returned Progetto.
    return Interprete(nome).Leggi(Albero(testo, nome));
}

Progetto LeggiProgetto(const QString& percorso)
{
    // Checked first so that a missing setting gets its own message instead of a read error with an
    // empty name.
    if (percorso.trimmed().isEmpty())
        throw core::ErroreUtente(QStringLiteral("Non è stato indicato il progetto di stampa."));
    QByteArray byte;
    QString perche;
    if (!os::readRegularFile(percorso, os::kMaxDocumentBytes, byte, perche))
        throw core::ErroreUtente(
            QStringLiteral("Impossibile leggere il progetto di stampa \"%1\": %2")
                .arg(QDir::toNativeSeparators(percorso), perche));
    return LeggiProgettoDaTesto(os::decodeText(byte), percorso);
}

} // namespace wumo
