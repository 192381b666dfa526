-- The log of the SMS handed to the gateway, one row per message whatever its outcome:
-- PROCEDURA "SMSMULTI" (recalls) or "SMSSINGOLO" (one SMS to a client), DESTINATARIO the
-- number as the sender held it, ESITO the gateway's reply or the outcome shown to the user.
-- MITTENTE is as wide as the setting it copies (TABX.TESTO).
CREATE TABLE LOGSMSINVIATI (
    ID INTEGER NOT NULL,
    DATAORA TIMESTAMP,
    PROCEDURA VARCHAR(20),
    MITTENTE VARCHAR(255),
    DESTINATARIO VARCHAR(100),
    TESTO BLOB SUB_TYPE TEXT,
    ESITO BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_LOGSMSINVIATI PRIMARY KEY (ID)
);
CREATE INDEX LOGSMSINVIATI_DATAORA ON LOGSMSINVIATI (DATAORA);
CREATE GENERATOR IDLOGSMSINVIATICOUNTER;

-- The recalls' search and send page pick recalls by state and due date.
CREATE INDEX RICHIAMI_STATUS ON RICHIAMI (STATUS, DATARICHIAMO);
