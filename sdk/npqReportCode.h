#pragma once
/* Report code in shared libraries: what a report library exports and what it is handed.
 * Plain C, no other include than <stddef.h> and <stdint.h>; report code in C or C++ includes only this file.
 *
 *   int32_t Imprimir(int32_t Handle, const TnrwApi* Api);    -- runs the report's code
 *   const TnrwEventosClasse* ClassDll(void);                 -- the report's event table
 *
 * A report definition names its library "Vendas" (or "Vendas.dll"): the engine loads
 * "libVendas.so", else "Vendas.so", from the data model's report-library folders only.
 * Build one with  c++ -shared -fPIC -fvisibility=hidden -o libVendas.so vendas.cpp
 * and mark the exports with NRW_EXPORT.
 *
 * Handle names the report for every call of Api. Every operation answers a status (nrwOk or
 * an error code); after an error nrwUltimoErro gives its message. Texts are UTF-8 and passed
 * with their length in bytes (no terminator needed). A text result is copied, with a
 * terminating zero, into the caller's buffer when it fits, and *Needed always receives the
 * size it needs (terminator included); a buffer too small answers nrwErroBuffer and leaves the
 * buffer untouched. Calls must come from the thread that runs the report. An entry the
 * engine leaves null is not available. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define NRW_EXPORT __attribute__((visibility("default")))
#else
#define NRW_EXPORT
#endif

/* Version of both tables; a library built for another version is refused. Entries are only
 * ever appended: an entry is there when Size covers it (NRW_API_TEM) and it is not null, so a
 * library that uses a newer entry still runs, without it, on an engine that lacks it. The
 * version is raised only when an entry changes its meaning or place. */
#define NRW_API_VERSAO 1
#define NRW_API_TEM(Api, Entry) \
    ((Api)->Size >= offsetof(TnrwApi, Entry) + sizeof((Api)->Entry) && (Api)->Entry != 0)

enum {
    nrwOk = 0,
    nrwErro = 1,             /* the operation failed; nrwUltimoErro says why */
    nrwErroHandle = 2,       /* the handle names no live report */
    nrwErroThread = 3,       /* called from a thread that does not run the report */
    nrwErroArgumento = 4,    /* a null pointer or a negative length */
    nrwErroBuffer = 5,       /* the result does not fit the buffer; *Needed says its size */
    nrwAbortado = 6          /* the run was stopped (the user was told): return at once */
};

/* Kinds of message for MsgMensagemTipo, in the engine's order. */
enum {
    nrwMsgErro = 0,
    nrwMsgAviso = 1,
    nrwMsgIncosistencia = 2,
    nrwMsgSQL = 3,
    nrwMsgInformacao = 4,
    nrwMsgConfirmacao = 5,
    nrwMsgExclusao = 6,
    nrwMsgRobo = 7,
    nrwMsgRoboAlerta = 8
};

/* Kinds of item for ItemPorNome, in the engine's order. */
enum {
    nrwObjetoLabel = 0,
    nrwObjetoMemo = 1,
    nrwObjetoRichText = 2,
    nrwObjetoShape = 3,
    nrwObjetoImage = 4,
    nrwObjetoGrafico = 5,
    nrwObjetoBarcode = 6
};

typedef struct TnrwApi {
    uint32_t Size;   /* sizeof(TnrwApi) of the engine that filled it */
    uint32_t Versao; /* NRW_API_VERSAO of the engine */

    /* The message of the last failed call of this thread. */
    int32_t (*UltimoErro)(char* Buffer, int32_t BufferSize, int32_t* Needed);
    /* Report code tells the engine why it fails before it answers an error status. */
    int32_t (*ReportarErro)(int32_t Handle, const char* Mensagem, int32_t Length);

    /* Printing. */
    int32_t (*DelphiPrintSection)(int32_t Handle, int32_t Section);
    int32_t (*RepPrintSection)(int32_t Handle, int32_t Section, int32_t* Result);
    int32_t (*DelphiCanPrintSection)(int32_t Handle, int32_t Section, int32_t* Result);
    /* Pairs (section, repetitions); an odd last element is ignored. */
    int32_t (*DelphiCanPrintSections)(int32_t Handle, const int32_t* Pairs, int32_t Count, int32_t* Result);
    int32_t (*CSLShowProgress)(int32_t Handle, int32_t Count, int32_t Total, int32_t* Cancelled);
    int32_t (*GetCSLIsPageEnd)(int32_t Handle, int32_t* Value);
    int32_t (*SetCSLIsPageEnd)(int32_t Handle, int32_t Value);
    int32_t (*GetDelphiIni)(int32_t Handle, int32_t* Value);
    int32_t (*SetDelphiIni)(int32_t Handle, int32_t Value);

    /* Items. */
    int32_t (*GetDelphiObjCaption)(int32_t Handle, const char* Name, int32_t NameLength, char* Buffer,
                                   int32_t BufferSize, int32_t* Needed);
    int32_t (*SetDelphiObjCaption)(int32_t Handle, const char* Name, int32_t NameLength, const char* Value,
                                   int32_t ValueLength);
    /* NewValue null: read only. The result is the value before setting. */
    int32_t (*DelphiObjProperty)(int32_t Handle, const char* ObjName, int32_t ObjNameLength, const char* PropName,
                                 int32_t PropNameLength, const char* NewValue, int32_t NewValueLength, char* Buffer,
                                 int32_t BufferSize, int32_t* Needed);
    /* Whether an item of that kind has the name (*Exists 0 when none); an item of another kind
     * is an error, as the engine's lookups by name say. */
    int32_t (*ItemPorNome)(int32_t Handle, int32_t Kind, const char* Name, int32_t NameLength, int32_t* Exists);
    /* The text wrapped to the width of the label or memo named, lines joined by CR LF. */
    int32_t (*WrapTextFixa)(int32_t Handle, const char* ItemName, int32_t ItemNameLength, const char* Text,
                            int32_t TextLength, int32_t NaoPorChar1, char* Buffer, int32_t BufferSize,
                            int32_t* Needed);

    /* The report's cursor: the query's records or the data model's cursor. */
    int32_t (*TabFirst)(int32_t Handle);
    int32_t (*TabNext)(int32_t Handle);
    int32_t (*TabPrior)(int32_t Handle);
    int32_t (*TabEof)(int32_t Handle, int32_t* Value);
    int32_t (*TabBof)(int32_t Handle, int32_t* Value);
    int32_t (*TabRecordCount)(int32_t Handle, int32_t* Value);
    /* -1, -1 for a field the cursor does not have. */
    int32_t (*TabFieldIndex)(int32_t Handle, const char* Name, int32_t NameLength, int32_t* Table, int32_t* Field);
    int32_t (*TabAsString)(int32_t Handle, int32_t Table, int32_t Field, char* Buffer, int32_t BufferSize,
                           int32_t* Needed);

    /* Parameter values by alias (empty for a missing alias). */
    int32_t (*GetParamValue)(int32_t Handle, const char* Alias, int32_t AliasLength, char* Buffer,
                             int32_t BufferSize, int32_t* Needed);
    int32_t (*SetParamValue)(int32_t Handle, const char* Alias, int32_t AliasLength, const char* Value,
                             int32_t ValueLength);

    /* Label sheets: every item as the next label (only while a label report runs). */
    int32_t (*DelphiPrintLabel)(int32_t Handle);
    /* Inner reports: a new module of the registered class named (no owner) runs the report it
     * publishes as "nrwReport" into this report's pages, and is freed afterwards. */
    int32_t (*RepInterno)(int32_t Handle, const char* ClassName, int32_t ClassNameLength);

    /* The report's message list. With no list attached to the report these do nothing and the
     * text is "". A list of texts is Count pointers and Count lengths (both null when Count 0). */
    /* Replaces the columns by one per name. */
    int32_t (*MsgConfigurar)(int32_t Handle, const char* const* Colunas, const int32_t* Lengths, int32_t Count);
    int32_t (*MsgLimparListaMensagem)(int32_t Handle);
    /* A message with image 0. */
    int32_t (*MsgMensagem)(int32_t Handle, const char* Mensagem, int32_t Length);
    int32_t (*MsgMensagemImagem)(int32_t Handle, int32_t ImageIndex, const char* Mensagem, int32_t Length);
    /* A message of a kind (nrwMsg...), its image and title; Strings fill the further columns. */
    int32_t (*MsgMensagemTipo)(int32_t Handle, int32_t Tipo, const char* Mensagem, int32_t Length,
                               const char* const* Strings, const int32_t* Lengths, int32_t Count);
    /* The whole list as text, CR LF after every line. */
    int32_t (*MsgGerarTxtConteudo)(int32_t Handle, char* Buffer, int32_t BufferSize, int32_t* Needed);
} TnrwApi;

/* The report's event object, supplied through "ClassDll". Entries in their fixed order; an
 * entry left null is not called. Entries answer a status; report code that fails calls
 * ReportarErro first. No widget crosses: the screen entries get the instance only, the
 * parameter entries the parameter's alias. */
typedef struct TnrwEventosClasse {
    uint32_t Size;   /* sizeof(TnrwEventosClasse) of the library */
    uint32_t Versao; /* NRW_API_VERSAO the library was built for */

    void* Reservado1; /* 1 */
    /* 2: the section slots to shade; at most Capacity written, *Count the number of slots. */
    int32_t (*ZebraSections)(void* Instancia, int32_t* Slots, int32_t Capacity, int32_t* Count);
    /* 3: a second list, kept by the engine. */
    int32_t (*SegundaLista)(void* Instancia, int32_t* Itens, int32_t Capacity, int32_t* Count);
    void* Reservado4; /* 4 */
    /* 5: a new instance for the report; null when it cannot be made. Freed with Liberar. */
    void* (*Criar)(int32_t Handle, const TnrwApi* Api);
    /* 6: runs the report's code in place of "Imprimir". */
    int32_t (*Imprimir)(void* Instancia);
    int32_t (*ParamChange)(void* Instancia, const char* Alias, int32_t AliasLength); /* 7 */
    int32_t (*ParamEnter)(void* Instancia, const char* Alias, int32_t AliasLength);  /* 8 */
    int32_t (*ParamExit)(void* Instancia, const char* Alias, int32_t AliasLength);   /* 9 */
    int32_t (*BeforeSection)(void* Instancia, int32_t Slot);                         /* 10 */
    int32_t (*DepoisMontarTela)(void* Instancia); /* 11: after the parameter controls are made */
    int32_t (*AntesMontarTela)(void* Instancia);  /* 12: before they are made */
    /* Frees an instance made by Criar. */
    void (*Liberar)(void* Instancia);
} TnrwEventosClasse;

typedef int32_t (*TnrwImprimirProc)(int32_t Handle, const TnrwApi* Api);
typedef const TnrwEventosClasse* (*TnrwClassDllProc)(void);

#ifdef __cplusplus
}
#endif
