# Sources compiled alone, outside their target's batches: each defines, in an anonymous
# namespace or as a static function, a name that another source of its target also defines.
# A batch is one translation unit, so two such names there would be one name defined twice.
# When a new source stops a batch with "redefinition of" or "is ambiguous" on a private name,
# rename the name or add the source here.
set(VELMO_SORGENTI_FUORI_DAI_LOTTI
    velmo_clients src/clients/clienti/rclienti_alt_form.cpp
    velmo_clients src/clients/contabilita/dati_contabili.cpp
    velmo_clients src/clients/terapie/dati_appuntamenti.cpp
    velmo_clients src/clients/terapie/dati_terapie.cpp
    velmo_clients src/clients/terapie/frame_terapie.cpp
    velmo_core src/core/print/st_qor_stampa.cpp
    velmo_core_grid src/core/grid/strumento_query_locale.cpp
    velmo_core_ui src/core/ui/mappa_denti.cpp
    velmo_documents src/documents/engine/interne.cpp
    velmo_documents src/documents/engine/testi.cpp
    velmo_documents src/documents/engine/totali.cpp
    velmo_documents_windows src/documents/windows/frame_fatture.cpp
    velmo_documents_windows src/documents/windows/frame_fatture_edit2.cpp
    velmo_documents_windows src/documents/windows/comandi_testo.cpp
    velmo_documents_windows src/documents/windows/dati_testo.cpp
    velmo_documents_windows src/documents/windows/dati_prestaz_consigliate.cpp
    velmo_documents_windows src/documents/windows/ass_prestaz_cons_form.cpp
    velmo_documents_windows src/documents/windows/frasi_form.cpp
    velmo_documents_windows src/documents/stampa/archivio_pdf.cpp
    velmo_documents_windows src/documents/stampa/dati_stampa_documenti.cpp
    velmo_documents_windows src/documents/windows/st_fatture_form.cpp
    velmo_documents_windows src/documents/windows/dati_timb_mul.cpp
    velmo_documents_windows src/documents/windows/frame_timb_mul.cpp
    velmo_platform src/platform/ui/progress.cpp
    velmo_localtables src/platform/localtables/dbase_file.cpp
    velmo_professionals src/professionals/colori_form.cpp
    velmo_professionals src/professionals/dialoghi_prezzi.cpp
    velmo_professionals src/professionals/frame_profess_prestaz.cpp
    velmo_professionals src/professionals/prezzi_professionisti.cpp
    velmo_professionals src/professionals/profess_form_prestaz.cpp
    velmo_professionals src/professionals/prof_app_form.cpp
    velmo_professionals src/professionals/profilo_contabile.cpp
    velmo_query_finestre src/query/esporta/esporta_query.cpp
    velmo_query_finestre src/query/esporta/esporta_tabella.cpp
    velmo_query_stampa src/query/stampa/progetto_lst.cpp
    velmo_query_stampa src/query/stampa/stampa_query.cpp
    velmo_query_storico src/query/storico/deposito_locale.cpp
    velmo_recalls src/recalls/richiami/dati_richiami.cpp
    velmo_recalls src/recalls/richiami/dialoghi_richiami.cpp
    velmo_reports src/reports/frame_referti.cpp
    velmo_services src/services/gest_pres_form.cpp
    velmo_services src/services/parcelle/numerazione_parcelle.cpp
    velmo_services src/services/parcelle/scrittura_parcelle.cpp
    velmo_services src/services/rate/dati_rate.cpp
    velmo_services src/services/rate/gest_pres_rate_edit.cpp
    velmo_services src/services/rate/pagina_rate.cpp
    velmo_services src/services/scheda/dati_eseguito.cpp
    velmo_services src/services/scheda/pannello_prestazioni.cpp
    tesk src/siblings/tesk/tesk.cpp
    tesk src/siblings/tesk/fattura_form.cpp
    velmo_core_tests tests/core/grid/qor_grid_test.cpp
    velmo_core_tests tests/core/grid/ricerca_dato_generico_griglia_test.cpp
    velmo_core_tests tests/core/print/st_qor_stampa_test.cpp
    velmo_core_tests tests/core/text/codice_fiscale_test.cpp
    velmo_documents_tests tests/documents/engine/spese_amministrative_test.cpp
    velmo_documents_tests tests/documents/engine/testi_test.cpp
    velmo_documents_tests tests/documents/engine/totali_test.cpp
    velmo_documents_tests tests/documents/windows/grafica_fatture_test.cpp
    velmo_documents_tests tests/documents/windows/testo_fatture_test.cpp
    velmo_documents_tests tests/documents/windows/timbri_test.cpp
    velmo_documents_tests tests/documents/stampa/stampa_documenti_test.cpp
    velmo_query_locale_tests tests/query/locale/motore_locale_test.cpp
    velmo_query_tests tests/query/modello/operazioni_test.cpp
    velmo_query_tests tests/query/finestre/struttura_query_test.cpp
    velmo_query_tests tests/query/finestre/storico_finestra_test.cpp
    velmo_schema_tests tests/schema/documenti_referti_test.cpp
    velmo_schema_tests tests/schema/professionisti_richiami_query_test.cpp
    velmo_services_tests tests/services/scheda/scheda_test.cpp
    velmo_siblings_tests tests/siblings/wumo/progetto_test.cpp
    velmo_strada_tests tests/strada/strada_query_struttura_test.cpp
    velmo_strada_tests tests/strada/strada_query_locale_test.cpp)

list(LENGTH VELMO_SORGENTI_FUORI_DAI_LOTTI n)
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
