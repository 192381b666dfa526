#include "siblings/wumo/progetto.h"

#include "core/text/annidamento.h"
#include "platform/os/codepage.h"
#include "platform/os/file_read.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace wumo {

namespace {

// The project text as a tree: "[Name]" opens a section, "key=value" lines belong to the
// section above them, "{" ... "}" hold the sections nested in the section before the brace.
struct Sezione
{
    QString nome;
    QList<std::pair<QString, QString>> chiavi;
    QList<Sezione> figli;

    std::optional<QString> Valore(const QString& chiave) const
    {
        for (const auto& [k, v] : chiavi)
            if (k.compare(chiave, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    }
    QString Testo(const QString& chiave, const QString& predefinito = {}) const
    {
        return Valore(chiave).value_or(predefinito);
    }
    double Numero(const QString& chiave, double predefinito = 0) const
    {
        bool ok = false;
        const double d = Testo(chiave).trimmed().toDouble(&ok);
        return ok ? d : predefinito;
    }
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
    QList<Livello> pila{{&radice, &radice}};
    const QStringList righe = testo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& grezza : righe) {
        const QString r = grezza.trimmed();
        if (r.isEmpty() || r.startsWith(u';') || r.startsWith(QLatin1String("//")))
            continue;
        Livello& l = pila.last();
        if (r == u"{") {
            // The tree is dropped by recursion: a project nested without end would end the
            // host on its stack.
            if (pila.size() > core::kLivelliMassimi)
                throw core::ErroreUtente(
                    QStringLiteral("Il progetto di stampa \"%1\" non è leggibile: %2.")
                        .arg(QDir::toNativeSeparators(file), core::MessaggioAnnidamento()));
            pila.append(Livello{l.corrente, l.corrente});
        } else if (r == u"}") {
            if (pila.size() > 1)
                pila.removeLast(); // keys after the brace go back to the section before it
        } else if (r.startsWith(u'[') && r.endsWith(u']')) {
            Sezione nuova;
            nuova.nome = r.mid(1, r.size() - 2).trimmed();
            l.contenitore->figli.append(nuova);
            l.corrente = &l.contenitore->figli.last();
            // The sections above keep their addresses: a list only grows at its own level.
        } else if (const qsizetype uguale = r.indexOf(u'='); uguale > 0) {
            l.corrente->chiavi.append({r.left(uguale).trimmed(), r.mid(uguale + 1)});
        }
        // Anything else is a line of a kind this library does not know: passed over.
    }
    return radice;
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
        for (const Sezione& s : radice.figli) {
            if (s.Nome("List description") || s.Nome("Label description")) {
                descrizione = true;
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
        if (!descrizione && p.testi.isEmpty() && !p.tabella)
            throw core::ErroreUtente(
                QStringLiteral("Il file \"%1\" non è un progetto di stampa leggibile.")
                    .arg(QFileInfo(file_).fileName()));
        return p;
    }

private:
    double Mm(const Sezione& s, const char* chiave, double predefinito = 0) const
    {
        return s.Numero(QLatin1String(chiave), predefinito / scala_) * scala_;
    }

    void Pagina(const Sezione& s, Progetto& p) const
    {
        double x = Mm(s, "xSize", 210);
        double y = Mm(s, "ySize", 297);
        if (x <= 0 || y <= 0) {
            x = 210;
            y = 297;
        }
        p.orizzontale = s.Numero(QStringLiteral("Orientation"), x > y ? 2 : 1) == 2;
        // The orientation wins over sizes given the other way round.
        if (p.orizzontale != (x > y))
            std::swap(x, y);
        p.pagina = QSizeF(x, y);
    }

    QRectF Area(const Sezione& s) const
    {
        return QRectF(Mm(s, "Left"), Mm(s, "Top"), Mm(s, "Width"), Mm(s, "Height"));
    }

    static Condizione LeggiCondizione(const Sezione& s)
    {
        QString c = s.Testo(QStringLiteral("Condition"), QStringLiteral("True")).trimmed();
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
        if (c == u"notfirstpage()" || c == u"!firstpage()")
            return Condizione::NonPrimaPagina;
        if (c == u"notlastpage()" || c == u"!lastpage()")
            return Condizione::NonUltimaPagina;
        return Condizione::Sempre;
    }

    static std::optional<Confronto> ConfrontoDi(const Sezione& s)
    {
        return LeggiConfronto(s.Testo(QStringLiteral("Condition")));
    }

    static Testo LeggiTesto(const Sezione& s, double puntiPredefiniti)
    {
        Testo t;
        t.espressione = Espressione::Leggi(s.Testo(QStringLiteral("Text")));
        const int a = static_cast<int>(s.Numero(QStringLiteral("Align"), 0));
        t.allineamento = a == 1   ? Allineamento::Centro
                         : a == 2 ? Allineamento::Destra
                                  : Allineamento::Sinistra;
        t.aCapo = s.Vero(QStringLiteral("LineWrap"), true);
        const QString font = s.Testo(QStringLiteral("Font")).trimmed();
        if (!font.isEmpty())
            t.carattere.nome = font;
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
            if (n >= 0 && n < riga.size())
                riga.resize(n);
            if (const auto c = ConfrontoDi(l))
                for (Cella& cella : riga)
                    cella.condizioneRiga = c;
            righe << riga;
        }
        return righe;
    }

    void Oggetto(const Sezione& s, Progetto& p) const
    {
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
            for (const Sezione& l : s.figli)
                if (l.Nome("Line"))
                    o.righe << LeggiTesto(l, 10);
            p.testi << o;
        } else if (id == 6 && !p.tabella) {
            // One table per project: a second one is passed over.
            OggettoTabella t;
            t.nome = nome;
            t.area = Area(s);
            t.condizione = LeggiCondizione(s);
            t.confronto = ConfrontoDi(s);
            for (const Sezione& parte : s.figli) {
                if (parte.Nome("Header"))
                    t.intestazione << Righe(parte);
                else if (parte.Nome("Body") || parte.Nome("Data"))
                    t.corpo << Righe(parte);
                else if (parte.Nome("Footer"))
                    t.piede << Righe(parte);
            }
            p.tabella = t;
        }
        // Other objects (pictures, lines, rectangles) are not printed by this library.
    }

    QString file_;
    double scala_ = 0.001; // project units to millimetres
};

} // namespace

std::optional<Confronto> LeggiConfronto(const QString& testo)
{
    static const QRegularExpression forma(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*)\\s*(=|==|<>|!=)\\s*(.*?)\\s*$"));
    const auto m = forma.match(testo);
    if (!m.hasMatch())
        return std::nullopt;
    QString valore = m.captured(3);
    if (valore.size() >= 2 && valore.startsWith(u'"') && valore.endsWith(u'"'))
        valore = valore.mid(1, valore.size() - 2);
    return Confronto{m.captured(1), valore, m.captured(2) == u"<>" || m.captured(2) == u"!="};
}

bool Soddisfatto(const Confronto& c, const QString& valore)
{
    bool n1 = false, n2 = false;
    const double a = valore.trimmed().toDouble(&n1);
    const double b = c.valore.trimmed().toDouble(&n2);
    const bool uguale = n1 && n2 ? a == b : valore.trimmed() == c.valore.trimmed();
    return uguale != c.diverso;
}

Progetto LeggiProgettoDaTesto(const QString& testo, const QString& nome)
{
    return Interprete(nome).Leggi(Albero(testo, nome));
}

Progetto LeggiProgetto(const QString& percorso)
{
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
