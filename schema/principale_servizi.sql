-- Tables of the services module: the services performed and to perform per patient, grouped
-- in numbered treatment cycles; the instalments and the fee notes made from them; the module's
-- service codes; the sector-study statistics and the unpaid-amount analysis.
--
-- Client codes are as wide as CLIENTI.CODICE, service and professional codes as wide as the
-- price lists' (PRESTAZ), money NUMERIC(15,2), so that a row copied from the registers or the
-- documents never loses a character or a cent.

-- One row per service of a patient. A mother row holds its own ID in IDMADRE; each further
-- visit of the same service is a row of its own (NRSEDUTA 2, 3, ...) that points to it. A row
-- with no DATAPRESTAZIONE is still to perform. CODICEPREVENTIVO is the quote the row came from.
CREATE TABLE G_ESEGUITO (
    ID INTEGER NOT NULL,
    CODICEPAZIENTE VARCHAR(20),
    CICLODICURA INTEGER,
    DATAPRESTAZIONE DATE,
    CODICEPRESTAZIONE VARCHAR(20),
    NOMEPRESTAZIONE VARCHAR(200),
    DENTE VARCHAR(4),
    PREZZOPRESTAZIONE NUMERIC(15,2),
    QUANTITA NUMERIC(15,2),
    LIVELLOTARIFFA VARCHAR(1),
    CODICEDOTTORE VARCHAR(20),
    CODICEASS1 VARCHAR(20),
    CODICEASS2 VARCHAR(20),
    NOTEPRESTAZIONE BLOB SUB_TYPE TEXT,
    SEGNALAZ SMALLINT,
    IDMADRE INTEGER,
    NRSEDUTA INTEGER,
    VALUTA SMALLINT,
    OPERATORECREAZIONE INTEGER,
    OPERATOREULTIMAMODIFICA INTEGER,
    CODICEPREVENTIVO INTEGER,
    CONSTRAINT PK_G_ESEGUITO PRIMARY KEY (ID)
);
-- Read a patient at a time, in the order of the rows' keys: the services grid's order when the
-- user has chosen none is read from this index, never by walking every row's key.
CREATE INDEX G_ESEGUITO_PAZIENTE ON G_ESEGUITO (CODICEPAZIENTE, ID);
CREATE INDEX G_ESEGUITO_IDMADRE ON G_ESEGUITO (IDMADRE);
-- The visits of a service are numbered once each: two operators adding a visit to the same
-- service at once cannot both write the same number. A row that names no mother (or no
-- number) is left out.
CREATE UNIQUE INDEX G_ESEGUITO_SEDUTA ON G_ESEGUITO COMPUTED BY
    (CAST(IDMADRE AS VARCHAR(11)) || '/' || CAST(NRSEDUTA AS VARCHAR(11)));
CREATE GENERATOR ID_G_ESEGUITO_COUNTER;

-- Instalments of a patient. INTESTATARIO is the client who pays (may differ from the patient);
-- CODICEINTERNOPARCELLA and NUMEROPARCELLA are the ID and number of the fee note made from the
-- instalment in the accounting archive; PAGAMENTO a code of the accounting payment terms.
CREATE TABLE G_RATE (
    ID INTEGER NOT NULL,
    CODICECLIENTE VARCHAR(20),
    DATARATA DATE,
    NUMERORATA INTEGER,
    PIANOPAGAMENTO NUMERIC(15,2),
    PAGATO NUMERIC(15,2),
    MOTIVORATA VARCHAR(60),
    NOTE VARCHAR(60),
    CICLODICURA INTEGER,
    STATOCICLODICURA VARCHAR(2),
    TIPOPIANO VARCHAR(2),
    CODICEINTERNOPARCELLA INTEGER,
    NUMEROPARCELLA VARCHAR(20),
    PAGAMENTO INTEGER,
    INTESTATARIO VARCHAR(20),
    CONSENSOTESSERA VARCHAR(20),
    CONSTRAINT PK_G_RATE PRIMARY KEY (ID)
);
CREATE INDEX G_RATE_CLIENTE ON G_RATE (CODICECLIENTE, CICLODICURA);
CREATE INDEX G_RATE_DATA ON G_RATE (DATARATA);
CREATE INDEX G_RATE_INTESTATARIO ON G_RATE (INTESTATARIO);
CREATE INDEX G_RATE_PARCELLA ON G_RATE (NUMEROPARCELLA);
-- The sector-study statistics find a fee note's instalment by the fee note's identifier.
CREATE INDEX G_RATE_IDPARCELLA ON G_RATE (CODICEINTERNOPARCELLA);
CREATE GENERATOR ID_G_RATE_COUNTER;
-- One row, taken by an update onto itself in a waiting transaction while a new instalment's
-- number (the patient's highest plus one) is read and its row committed, and while a
-- patient's instalments are renumbered: two operators never read the same highest number.
CREATE TABLE NUMERAZIONERATE (
    CHIAVE SMALLINT NOT NULL,
    CONSTRAINT PK_NUMERAZIONERATE PRIMARY KEY (CHIAVE)
);
INSERT INTO NUMERAZIONERATE (CHIAVE) VALUES (1);

-- The module's service codes, one row per code.
CREATE TABLE G_PRESTAZ (
    ID INTEGER NOT NULL,
    CODICE VARCHAR(20),
    GRUPPOPRESTAZIONE VARCHAR(20),
    NOMEPRESTAZIONE VARCHAR(200),
    NUMEROSEDUTE INTEGER,
    NUMEROOPERAZIONI VARCHAR(20),
    ORD VARCHAR(10),
    PREZZOBASE NUMERIC(15,2),
    PREZZO1 NUMERIC(15,2),
    PREZZO2 NUMERIC(15,2),
    PREZZO3 NUMERIC(15,2),
    TEMPOTOTPRESTAZPERS NUMERIC(15,2),
    TEMPOTOTPRESTAZ NUMERIC(15,2),
    DATAULTIMOAGGIORNAMENTO DATE,
    SIMBOLO VARCHAR(60),
    CONSTRAINT PK_G_PRESTAZ PRIMARY KEY (ID),
    CONSTRAINT UQ_G_PRESTAZ_CODICE UNIQUE (CODICE)
);
CREATE GENERATOR ID_G_PRESTAZ_COUNTER;

-- Sector-study statistics: the sector groups, one header per fee note spread over them
-- (G_STUDIT), the share of each group in it (G_STUDIR) and the group totals of a patient's
-- cycle, written with its first fee note (G_STUDIGR).
CREATE TABLE G_GRSETT (
    CODICE INTEGER NOT NULL,
    DESCRIZIONE VARCHAR(60),
    CONSTRAINT PK_G_GRSETT PRIMARY KEY (CODICE)
);

CREATE TABLE G_STUDIT (
    ID INTEGER NOT NULL,
    DATADOCUMENTO DATE,
    NUMERODOCUMENTO VARCHAR(20),
    LINEADOCUMENTO VARCHAR(10),
    IDDOCUMENTO INTEGER,
    CODICEPAZIENTE VARCHAR(20),
    NUMEROCICLODICURA INTEGER,
    TOTALEDOCUMENTO NUMERIC(15,2),
    TOTALECICLODICURA NUMERIC(15,2),
    TOTALEDOCPRECEDENTI NUMERIC(15,2),
    CONSTRAINT PK_G_STUDIT PRIMARY KEY (ID)
);
CREATE INDEX G_STUDIT_DOCUMENTO ON G_STUDIT (IDDOCUMENTO);
CREATE INDEX G_STUDIT_DATA ON G_STUDIT (DATADOCUMENTO);
CREATE GENERATOR G_ID_STUDIT_COUNTER;

CREATE TABLE G_STUDIR (
    ID_STUDIT INTEGER NOT NULL,
    NUMEROSEQUENZAGRUPPO INTEGER,
    CODICEGRUPPOSETT INTEGER,
    VALOREGRUPPONELDOC NUMERIC(15,2)
);
CREATE INDEX G_STUDIR_STUDIT ON G_STUDIR (ID_STUDIT);

CREATE TABLE G_STUDIGR (
    CODICEPAZIENTE VARCHAR(20),
    NUMEROCICLODICURA INTEGER,
    NUMEROSEQUENZAGRUPPO INTEGER,
    CODICEGRUPPOSETT INTEGER,
    TOTALEGRUPPOSETT NUMERIC(15,2)
);
CREATE INDEX G_STUDIGR_PAZIENTE ON G_STUDIGR (CODICEPAZIENTE, NUMEROCICLODICURA);

-- The unpaid-amount analysis, one row per client whose performed services exceed what he paid.
-- A work table refilled by every analysis; CODICE and RAGSOC as wide as CLIENTI's, whose values
-- they copy.
CREATE TABLE G_ANALISIIMPAGATO (
    CODICE VARCHAR(20) NOT NULL,
    VALORETOT NUMERIC(15,2),
    PAGATOTOT NUMERIC(15,2),
    DIFF NUMERIC(15,2),
    RAGSOC VARCHAR(120),
    CONSTRAINT PK_G_ANALISIIMPAGATO PRIMARY KEY (CODICE)
);

-- One row per accounting line and year, taken by an update onto itself in a waiting
-- transaction while a fee note of that line is numbered and committed into the accounting
-- archive: two operators never give the same fee-note number. Rows are added when first used.
CREATE TABLE NUMERAZIONEPARCELLE (
    LINEA VARCHAR(10) NOT NULL,
    ANNO INTEGER NOT NULL,
    CONSTRAINT PK_NUMERAZIONEPARCELLE PRIMARY KEY (LINEA, ANNO)
);

-- The fee note being made from an instalment, one row per instalment, written and committed
-- before the fee note is committed into the accounting archive and removed once the instalment
-- refers to it: after a stop between the two archives' writes the next "Edita parcella" of the
-- instalment finds here the fee note it had numbered (or learns that it was never committed).
CREATE TABLE PARCELLEINCORSO (
    IDRATA INTEGER NOT NULL,
    IDPARCELLA INTEGER NOT NULL,
    NUMEROPARCELLA VARCHAR(20),
    CONSTRAINT PK_PARCELLEINCORSO PRIMARY KEY (IDRATA)
);
