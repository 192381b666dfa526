-- Further columns of the client register: payment and bank, recall data, health-service data
-- and consents. The client windows keep them, and a patient copied between the archives of
-- two companies takes them along.
ALTER TABLE CLIENTI
    ADD PAGAMENTO VARCHAR(20),
    ADD BANCA VARCHAR(20),
    ADD CELLRICHIAMIEAVVISI VARCHAR(30),
    ADD MEDICOCURANTE VARCHAR(120),
    ADD DATIINCOMPLETI VARCHAR(1),
    ADD STATUS VARCHAR(20),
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
    ADD PROVINCIADINASCITA VARCHAR(5);

-- The lists of clients read in name order (the code breaking ties): the archive walks this index
-- and hands over the first screen at once, where sorting every client would come first.
CREATE INDEX CLIENTI_RAGSOC ON CLIENTI (RAGSOC, CODICE);
