// The run-time packages of the chosen module: the package list of nDMConexao_U, the packages the
// launcher's login form registers, and the creation of the module with the login.
#include <QString>
#include <QStringList>
#include <memory>

#include "core/nUtilDll.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The list lives from its first use to FecharPacotes; the end of the program frees it without
// unloading.
std::unique_ptr<TStringList>& Lista() {
    // A function-local static is built on the first call, so code in other source files may use
    // the list even while their own static objects are still being set up.
    static std::unique_ptr<TStringList> L;
    return L;
}

// Both hooks below start out pointing here, and a null argument to DefinirDescarregadores brings
// this function back.
void LiberarModulo(std::uintptr_t Handle) {
    nUtilDll::THandleDll H = Handle;
    nUtilDll::LiberarDll(H);
}

nDMConexao_U::TDescarregarModulo DescarregarPacote = &LiberarModulo;
nDMConexao_U::TDescarregarModulo DescarregarBiblioteca = &LiberarModulo;

}  // namespace

namespace nDMConexao_U {

// Created on first use and case-insensitive, so IndexOf finds a package under any letter case. The
// pointer stays owned here and dies with FecharPacotes; a later call builds a new, empty list.
TStringList* ListaPacotes() {
    std::unique_ptr<TStringList>& L = Lista();
    if (!L) {
        L = std::make_unique<TStringList>();
        L->SetCaseSensitive(false);
    }
    return L.get();
}

// A name already listed gives false and its Handle is not stored, so FecharPacotes will not unload
// that second handle.
bool AdicionarPacote(const QString& Nome, std::uintptr_t Handle) {
    TStringList* L = ListaPacotes();
    if (L->IndexOf(Nome) >= 0) {
        return false;
    }
    // The module handle travels in the object slot as a number cast to a pointer. It is no TObject
    // and must not be dereferenced; HandlePacote and FecharPacotes cast it back.
    L->AddObject(Nome, reinterpret_cast<TObject*>(Handle));
    return true;
}

std::uintptr_t HandlePacote(Integer Indice) {
    return reinterpret_cast<std::uintptr_t>(ListaPacotes()->Objects(Indice));
}

void FecharPacotes() {
    std::unique_ptr<TStringList>& L = Lista();
    if (!L) {
        return;
    }
    for (Integer I = 0; I < L->Count(); ++I) {
        const std::uintptr_t Handle = reinterpret_cast<std::uintptr_t>(L->Objects(I));
        // The file extension alone picks the unloader, so the name must have been listed with it.
        if (L->Strings(I).endsWith(ExtensaoPacote, Qt::CaseInsensitive)) {
            DescarregarPacote(Handle);
        } else {
            DescarregarBiblioteca(Handle);
        }
    }
    // Dropping the list makes a second call return at the null test instead of unloading the same
    // handles again.
    L.reset();
}

void DefinirDescarregadores(TDescarregarModulo Pacote, TDescarregarModulo Biblioteca) {
    DescarregarPacote = Pacote != nullptr ? Pacote : &LiberarModulo;
    DescarregarBiblioteca = Biblioteca != nullptr ? Biblioteca : &LiberarModulo;
}

}  // namespace nDMConexao_U

// The delegated constructor leaves the connection closed, so Login has to open it. Without a
// callback, or after a login that did not connect, the program ends with exit code 0.
TnDMConexao::TnDMConexao(TComponent* AOwner, const std::function<void(TnDMConexao&)>& Login)
    : TnDMConexao(AOwner) {
    if (Login) {
        Login(*this);
    }
    if (!nSQLConnection->Connected()) {
        rtl::Halt(0);
    }
}

// Replaces the earlier registration. The entries "X", " x " and "" leave just "X".
void TnDMConexao::RegistarPacote(const TStrings& Pacotes) {
    FPacotesRegistrados.clear();
    for (Integer I = 0; I < Pacotes.Count(); ++I) {
        const QString Nome = Pacotes.Strings(I).trimmed();
        if (!Nome.isEmpty() && !FPacotesRegistrados.contains(Nome, Qt::CaseInsensitive)) {
            FPacotesRegistrados << Nome;
        }
    }
}

// Packages already listed are skipped, so a repeated call tries just the missing ones. Failures
// are gathered and thrown together after the loop, which keeps one bad package from stopping the
// others.
void TnDMConexao::AbrirPacotes() {
    QStringList Falhas;
    for (const QString& Nome : FPacotesRegistrados) {
        if (nDMConexao_U::ListaPacotes()->IndexOf(Nome) >= 0) {
            continue;
        }
        nUtilDll::THandleDll Handle = 0;
        nUtilDll::CarregarClasseDll(Nome, Handle);
        if (Handle == 0) {
            Falhas << Nome;
        } else {
            nDMConexao_U::AdicionarPacote(Nome, Handle);
        }
    }
    if (!Falhas.isEmpty()) {
        throw Exception(QStringLiteral("Não foi possível carregar os pacotes: ") +
                        Falhas.join(QStringLiteral(", ")) + u'.');
    }
}
