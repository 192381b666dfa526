-- Further columns of the client register: payment and bank, recall data, health-service data
-- and consents. The client windows keep them, and a patient copied between the archives of
-- two companies takes them along.
ALTER TABLE CLIENTI
    ADD PAGAMENTO VARCHAR(20),
    ADD BANCA VARCHAR(20),
    ADD CELLRICHIAMIEAVVISI VARCHAR(30),
    ADD MEDICOCURANTE VARCHAR(120),
    ADD DATIINCOMPLETI VARCHAR(1),
    ADD STATUS VARCHAR(60),
    ADD DATARICHIAMO DATE,
    ADD MOTIVORICHIAMO VARCHAR(120),
    ADD AZIONERICHIAMO VARCHAR(120),
    ADD CLASSIFICAZIONE1 VARCHAR(60),
    ADD CLASSIFICAZIONE2 VARCHAR(60),
    ADD NUMEROLIBRETTOSANITARIO VARCHAR(30),
    ADD NUMEROASL VARCHAR(30),
    ADD CODICEREGIONALEMEDICO VARCHAR(30),
    ADD ESENZIONE VARCHAR(30),
    ADD SESSO VARCHAR(1),
    ADD CONSENSO1RICHIAMI VARCHAR(20),
    ADD CONSENSO2AVVISOVISITE VARCHAR(20),
    ADD CONSENSO3VARIE VARCHAR(20),
    ADD PROVINCIADINASCITA VARCHAR(5),
    -- The client who pays for this one, and a linked client (both CLIENTI codes).
    ADD INTESTATARIO VARCHAR(20),
    ADD PERSONACOLLEGATA VARCHAR(20),
    ADD NOMEINFORTUNISTICA VARCHAR(60);

-- The lists of clients read in name order (the code breaking ties): the archive walks this index
-- and hands over the first screen at once, where sorting every client would come first.
CREATE INDEX CLIENTI_RAGSOC ON CLIENTI (RAGSOC, CODICE);
CREATE INDEX CLIENTI_INTESTATARIO ON CLIENTI (INTESTATARIO);
CREATE INDEX CLIENTI_PERSONACOLLEGATA ON CLIENTI (PERSONACOLLEGATA);
-- The order in which a new client's code follows the highest one: the number of digits without
-- leading zeros, the digits, the code as written. The proposal reads this very expression, so
-- the highest code is the index's first entry whatever the number of clients.
CREATE DESCENDING INDEX CLIENTI_CODICE_NUMERICO ON CLIENTI COMPUTED BY (
    LPAD(CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(CODICE))), 4, '0')
    || TRIM(LEADING '0' FROM TRIM(CODICE)) || CODICE);

-- The lists the client page offers: states, recall reasons and actions, accident-insurance
-- bodies (each a list of descriptions), and the local health authorities by code.
CREATE TABLE STATUS (
    DESCRIZIONE VARCHAR(60) NOT NULL,
    CONSTRAINT PK_STATUS PRIMARY KEY (DESCRIZIONE)
);
CREATE TABLE MOTIVI (
    DESCRIZIONE VARCHAR(120) NOT NULL,
    CONSTRAINT PK_MOTIVI PRIMARY KEY (DESCRIZIONE)
);
CREATE TABLE AZIONE (
    DESCRIZIONE VARCHAR(120) NOT NULL,
    CONSTRAINT PK_AZIONE PRIMARY KEY (DESCRIZIONE)
);
CREATE TABLE INFORTUNISTICA (
    DESCRIZIONE VARCHAR(60) NOT NULL,
    CONSTRAINT PK_INFORTUNISTICA PRIMARY KEY (DESCRIZIONE)
);
CREATE TABLE ASL (
    CODICE VARCHAR(30) NOT NULL,
    DESCRIZIONE VARCHAR(120),
    CODICEISTAT VARCHAR(20),
    CONSTRAINT PK_ASL PRIMARY KEY (CODICE)
);

-- Cadastral codes of the municipalities, for the fiscal-code proposal; loaded from a text file.
CREATE TABLE CFCODICICATASTALI (
    COMUNE VARCHAR(100) NOT NULL,
    PROVINCIA VARCHAR(5) NOT NULL,
    CODICECATASTALE VARCHAR(4) NOT NULL,
    CONSTRAINT CFCODICICATASTALI_PK PRIMARY KEY (COMUNE, PROVINCIA, CODICECATASTALE)
);
