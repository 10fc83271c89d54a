/*
 * Runs the data library's registrations and hook set-up once per process, however many threads
 * call it; if a step throws, the next call starts again from the first.
 */
#include "data/nDataInicializacao.h"

#include <mutex>

#include "core/nUtilArquivo/Arquivos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/errors/nUtilException.h"
#include "data/util/nUtilZip.h"
#include "platform/classes/Stream.h"

namespace nData {

void Inicializar() {
    static std::once_flag Feito;
    std::call_once(Feito, [] {
        nClientDataSet_U::RegistrarClassesCampos();
        RegisterClasses({TnClientDataSet::StaticClass(), TnClientDataSetMem::StaticClass()});
        nUtilException::InstalarGanchos();
        // The hook passes the entry name before the password, CompactarStream takes them the other
        // way round; both are QString, so the compiler would not notice a swap.
        nUtilArquivo::CompactarStreamProc.Definir(
            [](TStream& Origem, TStream& Destino, const QString& NomeEntrada, const QString& Senha) {
                nUtilZip::CompactarStream(Origem, Destino, Senha, NomeEntrada);
            });
    });
}

}  // namespace nData
