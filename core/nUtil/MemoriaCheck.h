#pragma once
// The memory check: while the switch "Check.memory" is on, objects of the classes named in the
// file "Check.memory" of the program folder (one class name a line) are recorded as they are
// created, with their owner chain and creation stack, and those never destroyed are written at
// the end of the program to PegarDirTemp + program name + "memoryleaknClass" +
// "YY_MM_DD_hh_nn_ss" + ".txt". With the switch off nothing is read, recorded or written.
//
// The utility unit's start-up calls IniciarVerificacaoMemoria; its finalisation calls
// GravarObjetosNaoDestruidos and then FinalizarVerificacaoMemoria.
#include <QString>

#include "core/nUtil/Ganchos.h"

class TObject;

namespace nUtil {

// Starts with no records; when the switch is on, watches every TObject created from now on,
// taking its creation stack (a few microseconds each). The class is decided when the report is
// written, as TObject's constructor cannot know it yet.
void IniciarVerificacaoMemoria();
// Stops watching and forgets the records and the class list.
void FinalizarVerificacaoMemoria();

// Records AObjeto when the switch is on and its class (ASCII case ignored) is in the list. The
// first call with the switch on loads the list; a missing or oversized file raises EFOpenError
// and leaves the list empty for the rest of the run. An object recorded twice raises EListError.
void RegistrarObjetoCriado(TObject* AObjeto);
// Forgets AObjeto when the switch is on and its class is in the list.
void RegistrarObjetoDestruido(TObject* AObjeto);
// The component's name, then "->" and its owner's chain: "a->b->c"; empty for other objects.
QString DescreverDonos(TObject* AObjeto);
// With the switch on, writes every recorded object still alive, in creation order, as
// class + ": " + owner chain (or "Formulario ativo: " + the active form's caption when it has
// none) + CR LF + creation stack + CR LF CR LF, each followed by CR LF, in Windows-1252. The
// owner chain of a watched object is the one it has now; of an object registered by the caller,
// the one it had then. EFCreateError when the file cannot be written.
void GravarObjetosNaoDestruidos();

// The report runs in a package variant without leak reporting: always False.
inline bool EhPacoteComLeak() {
    return false;
}

// The caption of the application's active form, for objects without an owner chain; filled by
// the forms layer.
using TLegendaFormularioAtivoRotina = QString();
inline constinit TGanchoRotina<TLegendaFormularioAtivoRotina> GanchoLegendaFormularioAtivo;

}  // namespace nUtil
