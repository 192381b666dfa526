# Sources compiled alone, outside their target's batches. A batch is one translation unit, so
# two sources of a target that each define the same private name (in an anonymous namespace or
# static) are one name defined twice, or a call that turns ambiguous, once they share a batch.
# Each source here defines such a name that an earlier source of its target also defines; the
# list holds for any way the batches fall, as if the whole target were one batch. When a new
# source stops a batch with "redefinition of" or "is ambiguous" on a private name, rename the
# name or add the source here, with the name that clashes.
set(VELMO_SORGENTI_FUORI_DAI_LOTTI
    # damaged(): also in dbase_file.cpp
    velmo_localtables src/platform/localtables/paradox_file.cpp
    # CodiceMassimo(): core's shared one takes the same arguments
    velmo_core src/core/datamodules/data_module_kestrumf_codici.cpp
    # Arrotonda(): also in dis_denti_form.cpp
    velmo_core_ui src/core/ui/mappa_denti.cpp
    # Strumento(): the grid's own, for the archive's query tool
    velmo_core_grid src/core/grid/strumento_query_locale.cpp
    # Rifiuto: a struct here, a function in blocchi.cpp
    velmo_documents src/documents/engine/interne.cpp
    # kSuffissiClassificazione: also in frame_fatture.cpp
    velmo_documents_windows src/documents/windows/frame_fatture_edit2.cpp
    # Numero(): in comandi_testo.cpp, dati_testo.cpp and frame_fatture_testo.cpp
    velmo_documents_windows src/documents/windows/dati_testo.cpp
    velmo_documents_windows src/documents/windows/frame_fatture_testo.cpp
    # Testo(const QVariantMap&, const char*): also in fatture_form.cpp
    velmo_documents_windows src/documents/windows/dati_prestaz_consigliate.cpp
    # SerieDi(): also in fatture_form.cpp and st_fatture_form.cpp
    velmo_documents_windows src/documents/windows/ass_prestaz_cons_form.cpp
    # L(): in four sources of the print and the windows
    velmo_documents_windows src/documents/stampa/controlli_cliente.cpp
    velmo_documents_windows src/documents/stampa/dati_stampa_documenti.cpp
    velmo_documents_windows src/documents/windows/st_fatture_form.cpp
    # Leggi(): also in the other data sources of the windows; kStdUno, kStdMolti: also in
    # timbri_testo.cpp
    velmo_documents_windows src/documents/windows/dati_timb_mul.cpp
    # Leggi(): also in dati_clienti.cpp
    velmo_clients src/clients/contabilita/dati_contabili.cpp
    # Id(): in dati_appuntamenti.cpp, dati_stampa_terapie.cpp and dati_terapie.cpp
    velmo_clients src/clients/terapie/dati_stampa_terapie.cpp
    velmo_clients src/clients/terapie/dati_terapie.cpp
    # Id(): also in dati_invio.cpp
    velmo_recalls src/recalls/richiami/dati_richiami.cpp
    # Numero() and kNumeri: also in dati_professionisti.cpp; kCodiceUsato: also in colori_form.cpp
    velmo_professionals src/professionals/prezzi_professionisti.cpp
    velmo_professionals src/professionals/profess_form_prestaz.cpp
    velmo_professionals src/professionals/prof_app_form.cpp
    # kStoInt, kStoAsp, kStoQuer: also in archivio_storico.cpp
    velmo_query_storico src/query/storico/deposito_locale.cpp
    # ConEstensione(): also in esporta_form.cpp; ImpostaParametri(): also in esporta_fogli.cpp
    velmo_query_finestre src/query/esporta/esporta_query.cpp
    velmo_query_finestre src/query/esporta/esporta_tabella.cpp
    # kTabella, kDaDecidere, kAcconsento, kNonAcconsento, kNessunPaziente and a private
    # CentesimiDi() beside the room's own: each in more than one source
    velmo_services src/services/parcelle/numerazione_parcelle.cpp
    velmo_services src/services/parcelle/parcella_da_rata.cpp
    velmo_services src/services/parcelle/scrittura_parcelle.cpp
    velmo_services src/services/rate/dati_rate.cpp
    velmo_services src/services/rate/gest_pres_rate_edit.cpp
    velmo_services src/services/scheda/dati_eseguito.cpp
    velmo_services src/services/scheda/pannello_prestazioni.cpp
    velmo_services src/services/studi/studi_set_form.cpp
    # Centesimi(): also in dati_fatture.cpp
    tesk src/siblings/tesk/fattura_form.cpp
    # Tests whose fixture, in an anonymous namespace, is the base of their tests: outside the
    # main file GCC warns of it (-Wsubobject-linkage)
    velmo_core_tests tests/core/grid/qor_grid_test.cpp
    velmo_query_locale_tests tests/query/locale/motore_locale_test.cpp
    # Passo, Caso, PrintTo(), Golden(): each in two tests of the room
    velmo_core_tests tests/core/grid/ricerca_dato_generico_griglia_test.cpp
    velmo_core_tests tests/core/print/st_qor_stampa_test.cpp
    velmo_core_tests tests/core/text/codice_fiscale_test.cpp
    # kNull, kCasi, Id(): each in two tests of the room
    velmo_documents_tests tests/documents/engine/spese_amministrative_test.cpp
    velmo_documents_tests tests/documents/engine/testi_test.cpp
    velmo_documents_tests tests/documents/engine/totali_test.cpp
    # Attendi(): also in codifiche_test.cpp
    velmo_services_tests tests/services/scheda/scheda_test.cpp
    # Campo, Colonna, campi(): also in colonne_test.cpp
    velmo_schema_tests tests/schema/documenti_referti_test.cpp
    velmo_schema_tests tests/schema/professionisti_richiami_query_test.cpp
    # Tasto(): also in query_form_test.cpp
    velmo_query_tests tests/query/finestre/struttura_query_test.cpp
    velmo_query_tests tests/query/finestre/storico_finestra_test.cpp
    # Riga(): also in strada_query_storico_test.cpp
    velmo_strada_tests tests/strada/strada_query_struttura_test.cpp)

list(LENGTH VELMO_SORGENTI_FUORI_DAI_LOTTI n)
if(n GREATER 0)
    math(EXPR ultimo "${n} - 1")
    foreach(i RANGE 0 ${ultimo} 2)
        math(EXPR j "${i} + 1")
        list(GET VELMO_SORGENTI_FUORI_DAI_LOTTI ${i} bersaglio)
        list(GET VELMO_SORGENTI_FUORI_DAI_LOTTI ${j} sorgente)
        if(TARGET ${bersaglio})
            set_source_files_properties(${PROJECT_SOURCE_DIR}/${sorgente} TARGET_DIRECTORY ${bersaglio}
                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endif()
