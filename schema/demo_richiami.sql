-- Demo recalls and messaging: the SMS and e-mail texts and the sender (the gateway's key and
-- secret, the curl folder and the mail server stay for the practice to fill in), recalls of
-- BIANCHI ANNA and D´ANGELO LUCA in every state and channel, with and without a mobile number,
-- and the log of the SMS already sent.
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'TipoInvioSMS', 'HTTP');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'NomeMittenteSMS', 'StudioDemo');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PrefissoSMS', '39');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AbilitaLogTxtSMS', '0');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'MittenteSMS', 'StudioDemo');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'OggettoSMS', 'Promemoria');
INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'TestoRichiamiSMS',
    'Gentile RAGSOC, è tempo di NOMEVISITA con NOMEPROFESSIONISTA. La aspettiamo: Studio Demo 06 7654321.');
INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'TestoSMS',
    'Gentile RAGSOC, le ricordiamo l´appuntamento del DATAAPPUNTAMENTO alle ORAAPPUNTAMENTO.');
INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'SingoloSMS',
    'Studio Medico Dentistico Demo: ');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'DescrAccount', 'Studio Medico Dentistico Demo');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Indirizzo', 'segreteria@example.it');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'OggettoDefault', 'Promemoria visita');

-- Due in a week, to send by SMS.
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE,
    CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS,
    TESTOSUGGERITO, NUMCELL)
VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), DATEADD(DAY, -170, CURRENT_DATE), DATEADD(DAY, 7, CURRENT_DATE),
    'SMS', '0000002', 'BIANCHI ANNA', 'A02', 'Dott. Neri', 'VIS', 'Visita ortodontica', 'DA SEGNALARE',
    'Gentile BIANCHI ANNA, è tempo di Visita ortodontica con Dott. Neri. La aspettiamo: Studio Demo 06 7654321.',
    '347 7654321');
-- Sent by SMS ten days ago (its log row below).
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, DATAINVIO, TIPOINVIO, CODICECLIENTE,
    NOMECLIENTE, CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE,
    STATUS, TESTOSUGGERITO, TESTOINVIATO, NUMCELL, NUMTEL)
VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), DATEADD(DAY, -100, CURRENT_DATE), DATEADD(DAY, -10, CURRENT_DATE),
    DATEADD(DAY, -10, CURRENT_DATE), 'SMS', '0000003', 'D´ANGELO LUCA', 'A03',
    'Dott.ssa Bruni - fisioterapia', 'TEC', 'Tecarterapia', 'SEGNALATO',
    'Gentile D´ANGELO LUCA, è tempo di Tecarterapia con Dott.ssa Bruni. La aspettiamo: Studio Demo 06 7654321.',
    'Gentile D´ANGELO LUCA, è tempo di Tecarterapia con Dott.ssa Bruni. La aspettiamo: Studio Demo 06 7654321.',
    '320 1112223', '081 5550000');
-- Sent by e-mail, the visit booked since; no mobile number.
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, DATAINVIO, TIPOINVIO, CODICECLIENTE,
    NOMECLIENTE, CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE,
    STATUS, TESTOSUGGERITO, TESTOINVIATO, EMAIL)
VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), DATEADD(DAY, -60, CURRENT_DATE), DATEADD(DAY, -5, CURRENT_DATE),
    DATEADD(DAY, -6, CURRENT_DATE), 'MAIL', '0000003', 'D´ANGELO LUCA', 'A01', 'Dott.ssa Verdi',
    'IGO', 'Igiene orale', 'VISITA PRENOTATA', 'Gentile paziente, è tempo della sua igiene orale.',
    'Gentile paziente, è tempo della sua igiene orale.', 'luca.dangelo@example.it');
-- A letter still to write, no mobile number.
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE,
    CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS,
    TESTOSUGGERITO)
VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), DATEADD(DAY, -30, CURRENT_DATE), DATEADD(DAY, 20, CURRENT_DATE),
    'LETTERA', '0000002', 'BIANCHI ANNA', 'A01', 'Dott.ssa Verdi', 'DEV', 'Devitalizzazione',
    'DA SEGNALARE', 'Controllo dopo la devitalizzazione.');

-- The SMS log: the recall sent ten days ago, and one SMS sent to a client from the register
-- that the gateway refused.
INSERT INTO LOGSMSINVIATI (ID, DATAORA, PROCEDURA, MITTENTE, DESTINATARIO, TESTO, ESITO)
VALUES (GEN_ID(IDLOGSMSINVIATICOUNTER, 1), DATEADD(DAY, -10, CURRENT_TIMESTAMP), 'SMSMULTI',
    'StudioDemo', '320 1112223',
    'Gentile D´ANGELO LUCA, è tempo di Tecarterapia con Dott.ssa Bruni. La aspettiamo: Studio Demo 06 7654321.',
    '{"result":"OK","order_id":"DEMO-0001"}');
INSERT INTO LOGSMSINVIATI (ID, DATAORA, PROCEDURA, MITTENTE, DESTINATARIO, TESTO, ESITO)
VALUES (GEN_ID(IDLOGSMSINVIATICOUNTER, 1), DATEADD(DAY, -3, CURRENT_TIMESTAMP), 'SMSSINGOLO',
    'StudioDemo', '347 7654321', 'Studio Medico Dentistico Demo: la visita di domani è spostata alle 16:00.',
    'Invio non riuscito: numero non raggiungibile');
