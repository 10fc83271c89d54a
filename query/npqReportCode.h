#pragma once
/* Report code in shared libraries: what a report library exports and what it is handed.
 *
 *   int32_t Imprimir(int32_t Handle, const TnrwApi* Api);    -- runs the report's code
 *   const TnrwEventosClasse* ClassDll(void);                 -- the report's event table
 *
 * Handle names the report for the calls of Api; both come from the report that runs the library.
 * The tables are filled by the report engine; a library checks Size before it reads an entry
 * that a later version added. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The services a report library calls back, all taking the report's handle. */
typedef struct TnrwApi {
    uint32_t Size; /* sizeof(TnrwApi) of the engine that filled it */
    void* Context; /* the engine's own data, opaque to the library */
} TnrwApi;

/* The report's event handlers a library supplies through "ClassDll". */
typedef struct TnrwEventosClasse {
    uint32_t Size; /* sizeof(TnrwEventosClasse) of the library */
} TnrwEventosClasse;

typedef int32_t (*TnrwImprimirProc)(int32_t Handle, const TnrwApi* Api);
typedef const TnrwEventosClasse* (*TnrwClassDllProc)(void);

#ifdef __cplusplus
}
#endif
