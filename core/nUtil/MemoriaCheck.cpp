/*
 * Tracks live TObject instances through two routes that share one locked state: a lifetime hook
 * that notes creations and destructions, and explicit registration by callers. The hook stores
 * only address, order number and stack, so filtering by class waits until the report, while
 * explicit registration filters at once and also fixes the owner description. Both routes draw
 * order numbers from one counter, which lets the report merge and sort them. Starting clears
 * earlier state before installing the hook, and the report has to be written before finalising,
 * which drops the records.
 */
#include "core/nUtil/MemoriaCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtilConfig.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"

namespace nUtil {

namespace {

// In bytes: a list of exactly 1048576 is still read, one byte more is refused.
constexpr qint64 TamanhoMaximoLista = 1024 * 1024;

struct TRegistroObjeto {
    Int64 Ordem = 0;
    QString Classe;     // empty for watched objects: read when the report is written
    QString Descricao;  // made at registration for objects registered by the caller
    TPilhaEnderecos Pilha;
};

// Trava guards all the other members. The maps hold addresses without owning the objects, and
// registering moves an object from Observados to Registros, so it is reported once.
struct TVerificacao {
    std::mutex Trava;
    bool ListaCriada = false;
    QSet<QString> Classes;
    std::unordered_map<TObject*, TRegistroObjeto> Registros;   // registered by the caller
    std::unordered_map<TObject*, TRegistroObjeto> Observados;  // seen by the lifetime hook
    Int64 Ordem = 0;
};
// Never destroyed: objects may be freed after the static destructors ran.
TVerificacao& Verificacao() {
    static TVerificacao* const Estado = new TVerificacao;
    return *Estado;
}

// Set while this thread works inside the check, so the objects it makes itself are not watched
// (and the lock is not taken twice).
thread_local bool DentroDaVerificacao = false;

// Restores the earlier value rather than false, so scopes can nest. Declare it before the lock
// guard: destruction runs in reverse, so the flag is still set when the lock is released.
struct TDentro {
    TDentro() noexcept : Antes(DentroDaVerificacao) { DentroDaVerificacao = true; }
    ~TDentro() { DentroDaVerificacao = Antes; }
    const bool Antes;
};

// Changes only a to z, so "tForm1" becomes "TFORM1" while an accented letter stays as it is. List
// entries and class names must both pass through here to match.
QString MaiusculasAscii(const QString& S) {
    QString R = S;
    for (QChar& C : R)
        if (C >= u'a' && C <= u'z')
            C = QChar(C.unicode() - 32);
    return R;
}

bool Ligado() {
    return nUtilConfig::nConfig().CheckMemory();
}

// Runs inside object construction and destruction, where an exception must not escape. The stack
// is captured before locking to keep other threads' wait short. Destruction erases from both maps,
// so a new object at a reused address does not meet an old record.
void ObservarObjeto(TObject* AObjeto, bool ACriado) noexcept {
    if (DentroDaVerificacao)
        return;
    const TDentro Dentro;
    try {
        TVerificacao& V = Verificacao();
        if (ACriado) {
            TRegistroObjeto Registro;
            Registro.Pilha = CapturarPilha(1);
            const std::lock_guard Guarda(V.Trava);
            Registro.Ordem = ++V.Ordem;
            V.Observados.insert_or_assign(AObjeto, std::move(Registro));
        } else {
            const std::lock_guard Guarda(V.Trava);
            V.Observados.erase(AObjeto);
            V.Registros.erase(AObjeto);
        }
    } catch (...) {
        // Out of memory: the object goes unrecorded.
    }
}

// Reads the class list once (without the lock: reading makes objects). A missing or oversized
// file leaves the list empty and raises.
void CarregarLista() {
    TVerificacao& V = Verificacao();
    {
        const std::lock_guard Guarda(V.Trava);
        if (V.ListaCriada)
            return;
        // Set before the file is read, so a failed load raises once and later calls carry on with
        // an empty list.
        V.ListaCriada = true;
    }
    const QString Arquivo =
        rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("Check.memory");
    const QFileInfo Info(Arquivo);
    if (!Info.isFile())
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\".").arg(Arquivo));
    if (Info.size() > TamanhoMaximoLista)
        throw EFOpenError(QStringLiteral("O arquivo \"%1\" passa de 1 MB.").arg(Arquivo));
    TStringList Linhas;
    Linhas.LoadFromFile(Arquivo);
    QSet<QString> Classes;
    for (Integer I = 0; I < Linhas.Count(); ++I)
        Classes.insert(MaiusculasAscii(Linhas[I]));
    const std::lock_guard Guarda(V.Trava);
    V.Classes = std::move(Classes);
}

QString DescricaoOuFormulario(TObject* AObjeto) {
    const QString Donos = DescreverDonos(AObjeto);
    return Donos.isEmpty() ? QStringLiteral("Formulario ativo: ") + GanchoLegendaFormularioAtivo() : Donos;
}

}  // namespace

void IniciarVerificacaoMemoria() {
    FinalizarVerificacaoMemoria();
    if (Ligado())
        rtl::SetObjectLifetimeHook(&ObservarObjeto);
}

void FinalizarVerificacaoMemoria() {
    // The hook can only be read by replacing it, so it is taken out first and put back if it
    // belongs to someone else.
    const rtl::TObjectLifetimeHook Anterior = rtl::SetObjectLifetimeHook(nullptr);
    if (Anterior != nullptr && Anterior != &ObservarObjeto)
        rtl::SetObjectLifetimeHook(Anterior);
    TVerificacao& V = Verificacao();
    const TDentro Dentro;
    const std::lock_guard Guarda(V.Trava);
    V.ListaCriada = false;
    V.Classes.clear();
    V.Registros.clear();
    V.Observados.clear();
    V.Ordem = 0;
}

void RegistrarObjetoCriado(TObject* AObjeto) {
    if (AObjeto == nullptr || !Ligado())
        return;
    CarregarLista();
    const QString Classe = QString::fromUtf8(AObjeto->ClassName());
    TVerificacao& V = Verificacao();
    {
        const TDentro Dentro;
        const std::lock_guard Guarda(V.Trava);
        if (!V.Classes.contains(MaiusculasAscii(Classe)))
            return;
    }
    // Description and stack are gathered without the lock, because the calls may create objects
    // whose hook would need it on this same thread.
    TRegistroObjeto Registro;
    Registro.Classe = Classe;
    Registro.Descricao = DescricaoOuFormulario(AObjeto);
    Registro.Pilha = CapturarPilha();
    const TDentro Dentro;
    const std::lock_guard Guarda(V.Trava);
    if (V.Registros.contains(AObjeto))
        throw EListError(QStringLiteral("Itens duplicados não são permitidos"));
    Registro.Ordem = ++V.Ordem;
    V.Registros.emplace(AObjeto, std::move(Registro));
    V.Observados.erase(AObjeto);
}

// Needs AObjeto still alive, since its class name is read. It does not load the list: before a
// load no class matches and the call returns. Repeated calls do no harm.
void RegistrarObjetoDestruido(TObject* AObjeto) {
    if (AObjeto == nullptr || !Ligado())
        return;
    const QString Classe = MaiusculasAscii(QString::fromUtf8(AObjeto->ClassName()));
    TVerificacao& V = Verificacao();
    const TDentro Dentro;
    const std::lock_guard Guarda(V.Trava);
    if (!V.Classes.contains(Classe))
        return;
    V.Registros.erase(AObjeto);
    V.Observados.erase(AObjeto);
}

// An object that is not a component fails the cast and gives an empty text. An unnamed component
// adds an empty name: unnamed inside "Form1" gives "Form1", but "a", unnamed, "c" gives "a->->c".
QString DescreverDonos(TObject* AObjeto) {
    QString Cadeia;
    for (auto* C = dynamic_cast<TComponent*>(AObjeto); C != nullptr; C = C->Owner()) {
        if (!Cadeia.isEmpty())
            Cadeia += QStringLiteral("->");
        Cadeia += C->Name();
    }
    return Cadeia;
}

void GravarObjetosNaoDestruidos() {
    if (!Ligado())
        return;
    try {
        CarregarLista();
    } catch (const Exception&) {
        // The list stays empty: nothing is reported.
    }
    struct TLinha {
        Int64 Ordem;
        QString Texto;
        TPilhaEnderecos Pilha;
    };
    std::vector<TLinha> Linhas;
    {
        TVerificacao& V = Verificacao();
        const TDentro Dentro;
        const std::lock_guard Guarda(V.Trava);
        for (const auto& [Objeto, Registro] : V.Registros)
            Linhas.push_back({Registro.Ordem, Registro.Classe + QStringLiteral(": ") + Registro.Descricao,
                              Registro.Pilha});
        // Entries left here have not been reported destroyed, so their class and owners can still
        // be read. Dentro keeps objects made meanwhile from re-entering the hook, which would lock
        // again and change the map being walked.
        for (const auto& [Objeto, Registro] : V.Observados) {
            const QString Classe = QString::fromUtf8(Objeto->ClassName());
            if (V.Classes.contains(MaiusculasAscii(Classe)))
                Linhas.push_back({Registro.Ordem,
                                  Classe + QStringLiteral(": ") + DescricaoOuFormulario(Objeto),
                                  Registro.Pilha});
        }
    }
    // Map order is arbitrary; the order numbers are unique, so the result is fully determined.
    std::sort(Linhas.begin(), Linhas.end(),
              [](const TLinha& A, const TLinha& B) { return A.Ordem < B.Ordem; });
    QString Texto;
    for (const TLinha& Linha : Linhas)
        Texto += Linha.Texto + QStringLiteral("\r\n") + PilhaParaTexto(Linha.Pilha) +
                 QStringLiteral("\r\n\r\n\r\n");

    const QString Pasta = PegarDirTemp();
    // Appended directly to Pasta, which must therefore end in a separator. The time goes down to
    // seconds, so a second report within the same second replaces the first. The file is created
    // even when there is nothing to list.
    const QString Arquivo =
        Pasta + QFileInfo(rtl::ParamStr(0)).completeBaseName() + QStringLiteral("memoryleaknClass") +
        rtl::FormatDateTime(QStringLiteral("YY_MM_DD_hh_nn_ss"), DataHoraAtual()) + QStringLiteral(".txt");
    QDir().mkpath(Pasta);
    QFile Saida(Arquivo);
    if (!Saida.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        Saida.write(rtl::codepage::Encode(Texto)) < 0)
        throw EFCreateError(
            QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(Arquivo, Saida.errorString()));
}

}  // namespace nUtil
