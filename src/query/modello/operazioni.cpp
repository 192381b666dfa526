/*
 * Edits a query definition in place or rebuilds it: linked tables are added and removed, the list
 * of visible fields is read out and written back, the lock row is set, and UNION segments are
 * appended and dropped. The functions keep no state of their own; what ties them together is the
 * text and order of the rows. A table row ends in a letter, its join and field rows carry that
 * letter as a prefix, and a lock row marks where a segment ends. Refusals come back as false, in
 * many cases with a message in errore. Code that takes rows out renumbers the rest, because
 * GeneraNumero counts on from the last row.
 */
#include "query/modello/operazioni.h"

#include "core/context/chiave_blocco_query.h"

#include <QMessageAuthenticationCode>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace query {

namespace {

// Written between a linked table's name and its letter and searched for again when the row is
// read, so a different spacing would leave existing rows without a recognised letter.
const QString kSeparatoreTabella = QStringLiteral(" = ");
const QString kUnione = QStringLiteral("UNION");
const QString kQuerySuccessiva = QStringLiteral("QUERY SUCCESSIVA");

// The letter before the point of a Nome such as "B.CODICE"; a null char otherwise.
QChar LetteraPrefisso(const QString& nome)
{
    // The size test asks for at least one character after the point, so "B." alone has no prefix,
    // while "B.CODICE" gives B.
    if (nome.size() > 2 && nome.at(1) == QLatin1Char('.') && nome.at(0) >= QLatin1Char('A') &&
        nome.at(0) <= QLatin1Char('Z'))
        return nome.at(0);
    return {};
}

// Makes Numero run 1, 2, 3 in row order again, which removals and rows built with number 0 upset.
void Rinumera(TDefinizione& definizione)
{
    int numero = 1;
    for (TRigaDefinizione& r : definizione)
        r.Numero = numero++;
}

void Accoda(TDefinizione& definizione, const QString& nome, int mostra, const QString& condizione)
{
    definizione.append({GeneraNumero(definizione), nome, mostra, condizione});
}

} // namespace

// --- linked tables --------------------------------------------------------------------------

QString LetteraTabella(const TRigaDefinizione& riga)
{
    // The kind is tested first because a field name or formula could also end in " = " and one
    // character.
    if (!RigaTabella(riga.Mostra))
        return {};
    const int pos = riga.Nome.lastIndexOf(kSeparatoreTabella);
    // Exactly one character must follow the last separator: in "CLIENTI = B" it starts at 7, and 7
    // + 3 + 1 is the full size of 11. A segment's head row has no separator and so gives an empty
    // letter, which is how other functions tell it from a linked table.
    if (pos < 0 || pos + kSeparatoreTabella.size() + 1 != riga.Nome.size())
        return {};
    return riga.Nome.right(1);
}

// Cuts at the last separator, as LetteraTabella does, so a table name that itself holds " = "
// stays whole. Without a separator the whole Nome is returned.
QString NomeTabellaRiga(const TRigaDefinizione& riga)
{
    const int pos = riga.Nome.lastIndexOf(kSeparatoreTabella);
    return pos < 0 ? riga.Nome : riga.Nome.left(pos);
}

// Takes the letter after the highest one in use and does not fill gaps: with A and C present the
// answer is D. Both field prefixes and table rows are looked at, so the starting table's own
// prefix counts too. An empty result means Z is taken.
QString LetteraNuovaTabella(const TDefinizione& definizione)
{
    // Starts as the null character, which sorts below A, so rows without a letter never raise the
    // maximum.
    QChar massima;
    for (const TRigaDefinizione& r : definizione) {
        QChar c = LetteraPrefisso(r.Nome);
        const QString t = LetteraTabella(r);
        if (t.size() == 1 && t.at(0) >= QLatin1Char('A') && t.at(0) <= QLatin1Char('Z'))
            c = std::max(c, t.at(0));
        massima = std::max(massima, c);
    }
    if (massima.isNull())
        return QStringLiteral("A");
    if (massima == QLatin1Char('Z'))
        return {};
    return QString(QChar(massima.unicode() + 1));
}

// Compares names without regard to case. The row must be of kind 9 with a letter and an empty
// Condizione, so a UNION head row does not match.
bool TabellaGiaCollegata(const TDefinizione& definizione, const QString& tabella)
{
    for (const TRigaDefinizione& r : definizione)
        if (r.Mostra == RigaTabellaCollegata && r.Condizione.isEmpty() &&
            !LetteraTabella(r).isEmpty() &&
            NomeTabellaRiga(r).compare(tabella, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Every check comes before the first append, so a refusal leaves the definition as it was. On
// success the rows go in as table row, join rows, shown fields; RicostruisciCampiVisibili expects
// the join rows directly below their table row.
bool AggiungiTabellaCollegata(TDefinizione& definizione, const QString& tabella, ModoJoin modo,
                              const QVector<TCollegamento>& coppie, const QStringList& campi,
                              QString& errore)
{
    if (tabella.isEmpty()) {
        errore = QStringLiteral("Si prega di scegliere una tabella da collegare!!");
        return false;
    }
    if (coppie.isEmpty()) {
        errore = QStringLiteral("Si prega di creare almeno un collegamento!!");
        return false;
    }
    if (campi.isEmpty()) {
        errore = QStringLiteral("Si prega di scegliere almeno un campo da visualizzare!!");
        return false;
    }
    const QString lettera = LetteraNuovaTabella(definizione);
    if (lettera.isEmpty()) {
        errore = QStringLiteral(
            "Impossibile collegare altre tabelle: tutte le lettere da A a Z sono in uso!");
        return false;
    }
    // A name is refused rather than cut: a cut name would name another field, or none.
    if (tabella.size() + kSeparatoreTabella.size() + 1 > kLunghezzaNome) {
        errore = QStringLiteral("Impossibile collegare la tabella: il nome %1 è troppo lungo!")
                     .arg(tabella);
        return false;
    }
    // Names from the join pairs are checked with the shown fields, since both are stored behind
    // the two characters of the alias. That leaves 38 of the 40 characters for a field name, and
    // the " = X" ending leaves 36 for a table name.
    QStringList nomi = campi;
    for (const TCollegamento& c : coppie)
        nomi << c.CampoCollegato;
    for (const QString& campo : nomi)
        if (campo.size() + 2 > kLunghezzaNome) {
            errore = QStringLiteral("Impossibile collegare la tabella: il nome del campo %1 è "
                                    "troppo lungo!")
                         .arg(campo);
            return false;
        }

    const QString alias = lettera + QLatin1Char('.');
    // The join mode is spread over two columns: RightConBuchi changes the kind of the row,
    // LeftCondizioniPrima keeps kind 9 and puts "P" in Condizione, and another mode gives a plain
    // kind 9 with an empty Condizione.
    Accoda(definizione, tabella + kSeparatoreTabella + lettera,
           modo == ModoJoin::RightConBuchi ? RigaTabellaRightJoin : RigaTabellaCollegata,
           modo == ModoJoin::LeftCondizioniPrima ? QStringLiteral("P") : QString());
    // The new table's field goes into Nome and the field already in the query into Condizione.
    // TabellaConCollegamenti relies on this direction to see which table depends on which.
    for (const TCollegamento& c : coppie)
        Accoda(definizione, alias + c.CampoCollegato, RigaCollegamento, c.CampoQuery);
    for (const QString& campo : campi)
        Accoda(definizione, alias + campo, RigaCampoMostrato, QString());
    return true;
}

// Returns the full Nome, such as "CLIENTI = B", because the removal functions look the row up by
// that exact text. The letter keeps apart two links to the same table.
QStringList TabelleEliminabili(const TDefinizione& definizione)
{
    QStringList nomi;
    for (const TRigaDefinizione& r : definizione)
        if (!LetteraTabella(r).isEmpty())
            nomi << r.Nome;
    return nomi;
}

namespace {

int RigaTabellaDiNome(const TDefinizione& definizione, const QString& nomeTabella)
{
    for (int i = 0; i < definizione.size(); ++i)
        if (definizione[i].Nome == nomeTabella && !LetteraTabella(definizione[i]).isEmpty())
            return i;
    return -1;
}

} // namespace

// A table is in use when another table's join row points at it. For B, a join row "C.CODICE" with
// Condizione "B.CODICE" counts; B's own join rows start with "B." in Nome and are passed over.
bool TabellaConCollegamenti(const TDefinizione& definizione, const QString& nomeTabella)
{
    const int i = RigaTabellaDiNome(definizione, nomeTabella);
    if (i < 0)
        return false;
    const QString alias = LetteraTabella(definizione[i]) + QLatin1Char('.');
    for (const TRigaDefinizione& r : definizione)
        if (r.Mostra == RigaCollegamento && r.Condizione.startsWith(alias) &&
            !r.Nome.startsWith(alias))
            return true;
    return false;
}

// An unknown name gives false with errore untouched, while a table that others are joined to gives
// false with a message. The remaining tables keep their letters, since other rows refer to them;
// just the row numbers change.
bool EliminaTabellaCollegata(TDefinizione& definizione, const QString& nomeTabella,
                             QString& errore)
{
    const int i = RigaTabellaDiNome(definizione, nomeTabella);
    if (i < 0)
        return false;
    if (TabellaConCollegamenti(definizione, nomeTabella)) {
        errore = QStringLiteral("Cancellazione Impossibile: la tabella da eliminare\rha un "
                                "collegamento con una tabella presente nella query!");
        return false;
    }
    // The alias must be taken before removeAt, after which index i belongs to another row.
    const QString alias = LetteraTabella(definizione[i]) + QLatin1Char('.');
    definizione.removeAt(i);
    definizione.removeIf([&](const TRigaDefinizione& r) {
        // Table rows are spared because their Nome begins with a table name, which could happen to
        // start with the same letter and point.
        return !RigaTabella(r.Mostra) && r.Nome.startsWith(alias);
    });
    Rinumera(definizione);
    return true;
}

// --- visible fields ---------------------------------------------------------------------------

QVector<TTabellaVisibile> TabelleCampiVisibili(const TDefinizione& definizione,
                                               const QString& tabellaPrincipale)
{
    // The starting table has to be at index 0 with an empty letter: RicostruisciCampiVisibili
    // treats that entry as the first block and looks for linked tables from index 1 on.
    QVector<TTabellaVisibile> tabelle{{tabellaPrincipale, QString(), 0}};
    for (const TRigaDefinizione& r : definizione)
        if (r.Mostra == RigaTabellaCollegata && !LetteraTabella(r).isEmpty())
            tabelle.append({NomeTabellaRiga(r), LetteraTabella(r), 0});
    return tabelle;
}

// For a linked table this rebuilds the Nome of its table row exactly, so the heading also serves
// as the key that RicostruisciCampiVisibili compares with the rows.
QString IntestazioneCampiVisibili(const TTabellaVisibile& tabella)
{
    return tabella.Lettera.isEmpty() ? tabella.Nome
                                     : tabella.Nome + kSeparatoreTabella + tabella.Lettera;
}

// Lists, for each table with Selezione 1, a heading followed by its fields in the order campiDi
// gives them. A field is used, hidden or without a row, in that order of precedence: one hidden
// row without a condition beside one shown row still makes it used.
QVector<TCampoVisibile>
ElencoCampiVisibili(const TDefinizione& definizione, const QVector<TTabellaVisibile>& tabelle,
                    const std::function<QStringList(const QString&)>& campiDi)
{
    QVector<TCampoVisibile> elenco;
    for (const TTabellaVisibile& t : tabelle) {
        if (t.Selezione != 1)
            continue;
        elenco.append({IntestazioneCampiVisibili(t), IntestazioneTabella});
        const QString alias = t.Lettera.isEmpty() ? QString() : t.Lettera + QLatin1Char('.');
        for (const QString& campo : campiDi(t.Nome)) {
            const QString nome = alias + campo;
            // Every row of the field counts: one shown or conditioned row is enough to keep
            // them all.
            bool usato = false, nascosto = false, altro = false;
            for (const TRigaDefinizione& r : definizione) {
                if (r.Nome != nome || r.Mostra == RigaCollegamento)
                    continue;
                if (RigaMostrata(r.Mostra) || !r.Condizione.isEmpty())
                    usato = true;
                else if (r.Mostra == RigaSoloCondizione)
                    nascosto = true;
                else
                    altro = true;
            }
            // A field whose rows are all of some other kind without a condition is left out of the
            // list, so the rebuild does not take those rows for its own.
            if (usato)
                elenco.append({nome, CampoUsato});
            else if (nascosto)
                elenco.append({nome, CampoNascosto});
            else if (!altro)
                elenco.append({nome, CampoSenzaRiga});
        }
    }
    return elenco;
}

// Builds a new definition block by block, with the fields in the order of the edited list. Blocks
// of tables that are not selected, and those of UNION segments, are copied as they are.
TDefinizione RicostruisciCampiVisibili(const TDefinizione& definizione,
                                       const QVector<TTabellaVisibile>& tabelle,
                                       const QVector<TCampoVisibile>& campi)
{
    // The blocks: the starting table's rows up to the first kind-9 row, then one block from
    // each kind-9 row to the next.
    QVector<int> inizi{0};
    for (int i = 1; i < definizione.size(); ++i)
        if (definizione[i].Mostra == RigaTabellaCollegata)
            inizi << i;
    // The closing bound lets each block be read as the range from one entry up to the next. An
    // empty definition gives one empty block, so hidden fields from the list can still be added.
    inizi << static_cast<int>(definizione.size());

    TDefinizione nuova;
    for (int b = 0; b + 1 < inizi.size(); ++b) {
        const int da = inizi[b], a = inizi[b + 1];
        const TTabellaVisibile* tabella = nullptr;
        // The first block belongs to the starting table unless row 0 is itself a kind-9 row; other
        // blocks are matched by their heading. The test for an empty definition keeps row 0 from
        // being read when there is none.
        if (b == 0 && !tabelle.isEmpty() &&
            (definizione.isEmpty() || definizione[0].Mostra != RigaTabellaCollegata))
            tabella = &tabelle[0];
        else
            for (int t = 1; t < tabelle.size(); ++t)
                if (definizione[da].Nome == IntestazioneCampiVisibili(tabelle[t]))
                    tabella = &tabelle[t];
        if (!tabella || tabella->Selezione != 1) {
            for (int i = da; i < a; ++i)
                nuova.append(definizione[i]);
            continue;
        }
        // The table row and its join rows stay in front.
        int corpo = da;
        if (b > 0 || (da < a && definizione[da].Mostra == RigaTabellaCollegata)) {
            nuova.append(definizione[corpo++]);
            while (corpo < a && definizione[corpo].Mostra == RigaCollegamento)
                nuova.append(definizione[corpo++]);
        }
        // The table's block of the fields list.
        const QString intestazione = IntestazioneCampiVisibili(*tabella);
        QVector<TCampoVisibile> blocco;
        for (int i = 0; i < campi.size(); ++i)
            if (campi[i].Selezione == IntestazioneTabella && campi[i].Nome == intestazione) {
                for (int j = i + 1; j < campi.size() && campi[j].Selezione != IntestazioneTabella;
                     ++j)
                    blocco << campi[j];
                break;
            }
        // Names in the list are handled by the loop below; this set keeps the final loop from
        // adding their old rows a second time. A listed field without a row therefore loses any
        // field rows it had.
        QSet<QString> deiCampi;
        for (const TCampoVisibile& c : blocco)
            deiCampi.insert(c.Nome);
        for (const TCampoVisibile& c : blocco) {
            // A hidden field is written as one fresh row of kind 0 without a condition. Its number
            // 0 is a placeholder until Rinumera runs at the end.
            if (c.Selezione == CampoNascosto)
                nuova.append({0, c.Nome, RigaSoloCondizione, QString()});
            else if (c.Selezione == CampoUsato)
                for (int i = corpo; i < a; ++i) {
                    const TRigaDefinizione& r = definizione[i];
                    if (r.Nome == c.Nome && RigaCampo(r.Mostra) &&
                        (RigaMostrata(r.Mostra) || !r.Condizione.isEmpty()))
                        nuova.append(r);
                }
        }
        // What is not one of the table's fields stays, in its order: a RIGHT JOIN table with
        // its join and field rows, a chain or lock row.
        for (int i = corpo; i < a; ++i) {
            const TRigaDefinizione& r = definizione[i];
            if (!RigaCampo(r.Mostra) || !deiCampi.contains(r.Nome))
                nuova.append(r);
        }
    }
    Rinumera(nuova);
    return nuova;
}

// --- the lock --------------------------------------------------------------------------------

bool ChiaveAmmessa(const QString& chiave, QString& errore)
{
    if (chiave.isEmpty()) {
        errore = QStringLiteral("Inserire una chiave");
        return false;
    }
    if (chiave.size() != 6) {
        errore = QStringLiteral("La chiave inserita deve essere composta da sei caratteri!");
        return false;
    }
    // Comparing neighbours is enough, because six characters without a differing pair are all
    // equal: "aaaaaa" is refused and "aaaaab" passes.
    bool diversi = false;
    for (int i = 0; i + 1 < chiave.size(); ++i)
        diversi = diversi || chiave.at(i) != chiave.at(i + 1);
    if (!diversi) {
        errore = QStringLiteral("Impossibile inserire una chiave con tutti i caratteri uguali!");
        return false;
    }
    // CriptaChiave turns the key into Latin-1, where a character above 0xff has no byte of its
    // own, so different keys could end up as the same bytes.
    for (QChar c : chiave)
        if (c.unicode() > 0xff || c.unicode() < 0x20) {
            errore = QStringLiteral("La chiave può contenere solo lettere, cifre e segni del "
                                    "normale alfabeto latino!");
            return false;
        }
    return true;
}

// The result is six decimal numbers parted by blanks, 23 characters at most. The same key and
// secret give the same text each time, so changing the hash, the cut or the separator would stop
// stored locks from matching.
QString CriptaChiave(const QString& chiave)
{
    // A keyed hash of the key, cut to six bytes: the form tells nothing of the key, and
    // nothing runs it backwards.
    const QByteArray mac = QMessageAuthenticationCode::hash(
        chiave.toLatin1(), core::ChiaveBloccoQuery().toUtf8(), QCryptographicHash::Sha256);
    QStringList numeri;
    for (int i = 0; i < 6; ++i)
        numeri << QString::number(static_cast<quint8>(mac.at(i)));
    return numeri.join(QLatin1Char(' '));
}

QString CriptaChiaveVecchia(const QString& chiave)
{
    // Six bytes through a keyed permutation (a Feistel network of four rounds whose round
    // function is an HMAC). A permutation runs backwards as well: this form is only read.
    const QByteArray segreto = core::ChiaveBloccoQuery().toUtf8();
    // A key shorter than six characters is filled up with zero bytes, and characters past the
    // sixth are ignored.
    std::array<quint8, 6> b{};
    const QByteArray latino = chiave.toLatin1();
    for (int i = 0; i < 6 && i < latino.size(); ++i)
        b[i] = static_cast<quint8>(latino.at(i));
    for (int giro = 0; giro < 4; ++giro) {
        // The round number opens the message, so equal right halves still give different values in
        // different rounds.
        QByteArray messaggio(1, static_cast<char>(giro));
        for (int i = 3; i < 6; ++i)
            messaggio.append(static_cast<char>(b[i]));
        const QByteArray f =
            QMessageAuthenticationCode::hash(messaggio, segreto, QCryptographicHash::Sha256);
        std::array<quint8, 6> dopo{};
        // The right half moves to the left unchanged, and the left half, combined with the hash of
        // the right, becomes the new right. The number of rounds and this swap must stay as they
        // are for the texts already stored in this form to match.
        for (int i = 0; i < 3; ++i) {
            dopo[i] = b[i + 3];
            dopo[i + 3] = static_cast<quint8>(b[i] ^ static_cast<quint8>(f.at(i)));
        }
        b = dopo;
    }
    QStringList numeri;
    for (quint8 v : b)
        numeri << QString::number(v);
    return numeri.join(QLatin1Char(' '));
}

int BlocchiIn(const TDefinizione& definizione)
{
    int blocchi = 0;
    for (const TRigaDefinizione& r : definizione)
        blocchi += r.Mostra == RigaBlocco ? 1 : 0;
    return blocchi;
}

// Finds the first lock row, which with UNION segments is the end of the first segment and not the
// end of the definition.
int RigaBloccoIn(const TDefinizione& definizione)
{
    for (int i = 0; i < definizione.size(); ++i)
        if (definizione[i].Mostra == RigaBlocco)
            return i;
    return -1;
}

void MettiBlocco(TDefinizione& definizione, const QString& condizione)
{
    Accoda(definizione, kNomeRigaBlocco, RigaBlocco, condizione);
}

// With soloConChiave a lock row with an empty Condizione stays in place.
void TogliBlocco(TDefinizione& definizione, bool soloConChiave)
{
    definizione.removeIf([&](const TRigaDefinizione& r) {
        return r.Mostra == RigaBlocco && (!soloConChiave || !r.Condizione.isEmpty());
    });
    Rinumera(definizione);
}

// Changes the text of the first lock row where it stands, so the order and the segments are not
// disturbed. False means there is no lock.
bool TrasformaBlocco(TDefinizione& definizione, const QString& condizione)
{
    const int i = RigaBloccoIn(definizione);
    if (i < 0)
        return false;
    definizione[i].Condizione = condizione;
    return true;
}

// --- UNION segments --------------------------------------------------------------------------

bool AggiungiUnione(TDefinizione& definizione, const QString& tabellaPrincipale, QString& errore)
{
    if (std::none_of(definizione.begin(), definizione.end(),
                     [](const TRigaDefinizione& r) { return r.Mostra == RigaCampoMostrato; })) {
        errore = QStringLiteral("Selezionare almeno un campo da visualizzare!");
        return false;
    }
    // Segments after a next step's marker would make the chain impossible to run: the next
    // step goes first.
    if (std::any_of(definizione.begin(), definizione.end(), [](const TRigaDefinizione& r) {
            return r.Mostra == RigaQueryCollegata && r.Nome == kQuerySuccessiva;
        })) {
        errore = kUnioneSuQueryConcatenata;
        return false;
    }
    // The copy is taken before the kinds change, so the new segment gets the rows as they were,
    // while the first segment's shown fields become common ones.
    const TDefinizione copia = definizione;
    const int blocco = RigaBloccoIn(definizione);
    const int fine = blocco < 0 ? static_cast<int>(definizione.size()) : blocco;
    for (int i = 0; i < fine; ++i)
        if (definizione[i].Mostra == RigaCampoMostrato)
            definizione[i].Mostra = RigaCampoComune;
    Accoda(definizione, tabellaPrincipale, RigaTabellaCollegata, kUnione);
    // The last row copied is the first lock, or the last row of the definition when there is no
    // lock.
    const int ultima = blocco < 0 ? static_cast<int>(copia.size()) - 1 : blocco;
    for (int i = 0; i <= ultima; ++i) {
        // A kind-9 linked table is copied under the name "UNION" and so has no letter, which keeps
        // TabelleEliminabili from listing it twice. The copied lock takes "UNION" in place of the
        // key text.
        const TRigaDefinizione& r = copia[i];
        if (r.Mostra == RigaTabellaCollegata)
            Accoda(definizione, kUnione, RigaTabellaCollegata, QString());
        else
            Accoda(definizione, r.Nome, r.Mostra, r.Mostra == RigaBlocco ? kUnione : r.Condizione);
    }
    return true;
}

// The result tells whether UNION segments remain, not whether one was removed: dropping the second
// of two segments also gives false. With fewer than two locks nothing changes.
bool EliminaUltimaUnione(TDefinizione& definizione)
{
    int blocchi = 0;
    for (const TRigaDefinizione& r : definizione)
        blocchi += r.Mostra == RigaBlocco ? 1 : 0;
    if (blocchi < 2)
        return false;
    for (int i = static_cast<int>(definizione.size()) - 1; i >= 0; --i)
        if (definizione[i].Mostra == RigaBlocco) {
            definizione.removeAt(i);
            break;
        }
    // A final next-step marker stays where it is.
    std::optional<TRigaDefinizione> marcatore;
    if (!definizione.isEmpty() && definizione.last().Mostra == RigaQueryCollegata &&
        definizione.last().Nome == kQuerySuccessiva) {
        marcatore = definizione.last();
        definizione.removeLast();
    }
    // At least one lock is left after the removal above, so this stops at the end of the previous
    // segment.
    while (!definizione.isEmpty() && definizione.last().Mostra != RigaBlocco)
        definizione.removeLast();
    // AggiungiUnione writes "UNION" into the locks of added segments, so another text here means
    // just the first segment is left. Its common fields then turn back into ordinary shown ones.
    const bool segmenti = !definizione.isEmpty() && definizione.last().Condizione == kUnione;
    if (!segmenti)
        for (TRigaDefinizione& r : definizione)
            if (r.Mostra == RigaCampoComune)
                r.Mostra = RigaCampoMostrato;
    if (marcatore)
        definizione.append(*marcatore);
    Rinumera(definizione);
    return segmenti;
}

} // namespace query
