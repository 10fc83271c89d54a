/*
 * Runs routines unattended from parameter files given on the command line. Iniciar lists the
 * files, sets a hook that answers modal dialogs from a prepared list, and for each file creates
 * the module its first section names, shows its form, loads the parameters and executes it,
 * followed by the actions the switches ask for. FDMExec holds the current file's module and is
 * checked for life before later use, since running a routine may destroy it. In automatic runs an
 * error is logged, otherwise it goes to the caller; either way Finalizar decides whether the
 * program closes.
 */
#include "forms/nAutoExecuteLinhaComando_U.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

#include <sys/syscall.h>
#include <unistd.h>

#include "core/U_Funcoes.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDM_U.h"
#include "datamodules/nDMSelecao_U.h"
#include "forms/nUtilForm.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "ui/nActionList_U.h"

namespace {

const QString& Caracteres() {
    static const QString C = QStringLiteral("-/\\");
    return C;
}

bool TemChave(const QString& AChave) {
    return nUtilArquivo::FindCmdLineSwitch(AChave, Caracteres(), true);
}

// The text after the colon, as in -exe:file.
QString Valor(const QString& AChave) {
    return nUtilArquivo::GetCmdLineArg(AChave, Caracteres(), u':');
}

QString Mensagem(const std::exception& E) {
    if (const auto* X = dynamic_cast<const Exception*>(&E)) {
        return X->Message();
    }
    return QString::fromUtf8(E.what());
}

// A routine module is named by a class name; anything else in a section is refused before the
// factory sees it.
bool NomeRotinaValido(const QString& ANome) {
    // One letter or underscore and up to 254 more characters, 255 in all. A section that is just
    // "act" leaves an empty name, which fails here.
    static const QRegularExpression Identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,254}$"));
    return Identificador.match(ANome).hasMatch();
}

// Looks the address up among the living modules without dereferencing it, so it may be asked about
// a module that has already been destroyed.
bool Vivo(const TnDM* ADM) {
    if (ADM == nullptr) {
        return false;
    }
    const std::vector<TnDM*> Vivos = TnDM::ModulosVivos();
    return std::find(Vivos.begin(), Vivos.end(), ADM) != Vivos.end();
}

}  // namespace

TnAutoExecuteLinhaComando::TnAutoExecuteLinhaComando(TEventoFechar AEventClose)
    : FEventClose(std::move(AEventClose)), FnDialogMsgResult(std::make_shared<QString>()) {}

TnAutoExecuteLinhaComando::~TnAutoExecuteLinhaComando() = default;

// A file is taken whatever its extension, a folder gives its *.npr files, and anything else gives
// an empty list.
QStringList TnAutoExecuteLinhaComando::ArquivosParametros(const QString& AValor) {
    if (AValor.isEmpty()) {
        return {};
    }
    if (QFileInfo(AValor).isFile()) {
        return {AValor};
    }
    if (!QFileInfo(AValor).isDir()) {
        return {};
    }
    TStringList Arquivos;
    TStringList Pastas;
    U_Funcoes::FindFileInDir(AValor, QStringLiteral("*.npr"), QString(), &Arquivos, &Pastas, true);
    QStringList Result;
    for (Integer I = 0; I < Arquivos.Count(); ++I) {
        // A folder can also have a name ending in .npr.
        if (QFileInfo(Arquivos.Strings(I)).isFile()) {
            Result << Arquivos.Strings(I);
        }
    }
    // Sorting gives a fixed order of execution that ignores case: a.npr, B.npr, c.npr.
    std::sort(Result.begin(), Result.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    return Result;
}

QString TnAutoExecuteLinhaComando::PegarSecao(const QString& AArquivo) {
    QFile Arquivo(AArquivo);
    if (!Arquivo.open(QIODevice::ReadOnly)) {
        return QString();
    }
    constexpr qint64 Limite = 64 * 1024;
    while (!Arquivo.atEnd() && Arquivo.pos() < Limite) {
        // A line longer than the limit (a binary file) ends the search.
        QByteArray Linha = Arquivo.readLine(Limite);
        // Position and line size agree just after the first line, so the UTF-8 mark is cut at the
        // start of the file alone. Left in, it would hide a "[" in the first line.
        if (Arquivo.pos() == Linha.size() && Linha.startsWith("\xEF\xBB\xBF")) {
            Linha.remove(0, 3);
        }
        const QByteArray T = Linha.trimmed();
        if (T.startsWith('[')) {
            const qsizetype Fim = T.indexOf(']');
            // "[Abc]" gives Abc. "[]" gives an empty name, and Iniciar then skips the file. A "["
            // without "]" is passed over and the search goes on.
            if (Fim > 0) {
                return QString::fromUtf8(T.mid(1, Fim - 1)).trimmed();
            }
        }
    }
    return QString();
}

// Takes the first answer off the list: "6;1" returns 6 and leaves "1", the next call returns 1 and
// leaves nothing, and further calls return 0. An item that is not a number also counts as 0.
Integer TnAutoExecuteLinhaComando::ResponderDialogo(QString& ARespostas, bool& AMostrar) {
    AMostrar = false;
    const qsizetype Pos = ARespostas.indexOf(u';');
    const QString Item = Pos < 0 ? ARespostas : ARespostas.left(Pos);
    ARespostas = Pos < 0 ? QString() : ARespostas.mid(Pos + 1);
    return rtl::StrToIntDef(Item.trimmed(), 0);
}

void TnAutoExecuteLinhaComando::GravarLog(const QString& AArquivo, const QString& ATitulo, const QString& ATexto) {
    if (AArquivo.isEmpty()) {
        return;
    }
    QFile Arquivo(AArquivo);
    // Must be asked before open, which creates the file. The title is written just once, at the
    // top of a new log.
    const bool Existe = Arquivo.exists();
    // A log that cannot be opened is passed over, so it does not stop the routine.
    if (!Arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    const QString Texto = Existe ? QStringLiteral("\r\n") + ATexto
                                 : QStringLiteral("-----------") + ATitulo + QStringLiteral("-----------\r\n") + ATexto;
    Arquivo.write(Texto.toUtf8());
}

// The compact form keeps the error on one line, since line breaks in the text are escaped.
QString TnAutoExecuteLinhaComando::JsonErro(const QString& ATexto) {
    QJsonObject Objeto;
    Objeto.insert(QStringLiteral("ErroProcessamentoExterno"), ATexto);
    return QString::fromUtf8(QJsonDocument(Objeto).toJson(QJsonDocument::Compact));
}

QString TnAutoExecuteLinhaComando::TituloLog() const {
    return Vivo(FDMExec) ? QString::fromLatin1(FDMExec->ClassName()) : QStringLiteral("TnAutoExecuteLinhaComando");
}

void TnAutoExecuteLinhaComando::Logar(const QString& ATitulo, const QString& ATexto) {
    const QString Caminho = Valor(QStringLiteral("PathLog"));
    if (!Caminho.isEmpty()) {
        GravarLog(Caminho, ATitulo, ATexto);
    } else {
        nUtil::Logar(nullptr, ATitulo + QStringLiteral(": ") + ATexto);
    }
}

void TnAutoExecuteLinhaComando::Fechar() {
    if (FEventClose) {
        FEventClose();
    }
}

void TnAutoExecuteLinhaComando::Iniciar() {
    const QStringList Arquivos = ArquivosParametros(Valor(QStringLiteral("exe")));
    *FnDialogMsgResult = Valor(QStringLiteral("msg"));
    // The hook shares the answers instead of holding this object, because Finalizar leaves it set
    // under the x switch and it may outlive the object.
    const std::shared_ptr<QString> Respostas = FnDialogMsgResult;
    nUtil::RespostaDialogoModal.Definir(nUtil::TRespostaDialogoModalMetodo(
        [Respostas](TCustomForm*, bool& AMostrar) { return ResponderDialogo(*Respostas, AMostrar); }));
    try {
        for (const QString& Arquivo : Arquivos) {
            const QString Secao = PegarSecao(Arquivo);
            if (Secao.isEmpty()) {
                continue;
            }
            // "actVendas" runs the module Vendas and allows the fixed actions below. Case does not
            // matter.
            const bool Act = Secao.left(3).compare(QLatin1String("act"), Qt::CaseInsensitive) == 0;
            // A file whose module is not made must not run the previous file's module again.
            FDMExec = nullptr;
            try {
                ExecutarArquivo(Secao, Arquivo, Act);
                if (Act) {
                    ExecutarAcoes(QStringLiteral("exp"), QStringLiteral("ActionExportar"));
                    ExecutarAcoes(QStringLiteral("mail"), QStringLiteral("ActionEnviarEmail"));
                    ExecutarAcoes(QStringLiteral("papira"), QStringLiteral("ActionPapira"));
                }
                ExecutarAcoes(QStringLiteral("acao"), QString());
            } catch (const std::exception& E) {
                // Outside automatic runs the error leaves the loop and the remaining files are not
                // run.
                if (!nUtilMini::EhExecucaoAutomatica()) {
                    throw;
                }
                TratarExceptionJobs(E, TituloLog());
            }
        }
    } catch (...) {
        // The hook and the closing are handled on the failing path too, before the error goes on
        // to the caller.
        Finalizar();
        throw;
    }
    Finalizar();
}

void TnAutoExecuteLinhaComando::ExecutarArquivo(const QString& ASecao, const QString& AArquivo, bool AAct) {
    const QString Nome = AAct ? ASecao.mid(3) : ASecao;
    if (!NomeRotinaValido(Nome)) {
        throw Exception(QStringLiteral("Nome de rotina inválido no arquivo ") + AArquivo);
    }
    TnDM* DM = nUtilForm::CriarDMSufixo(Nome);
    auto* Power = dynamic_cast<InDMPower*>(DM);
    // The cast of a null module is null as well, so this one test covers both a class that was not
    // made and one that is not a routine.
    if (Power == nullptr) {
        throw Exception(QStringLiteral("A classe %1 não é uma rotina!")
                            .arg(DM != nullptr ? QString::fromLatin1(DM->ClassName()) : Nome));
    }
    // Set after the check and before the form is made: errors from here on are logged under the
    // module's class name, while earlier ones get the fallback title.
    FDMExec = DM;
    if (TnDMConexao* Conexao = nDMConexao_U::nDMConexao) {
        if (auto* Selecao = dynamic_cast<TnDMSelecao*>(Conexao->DMSelecao());
            Selecao != nullptr && Selecao->EncerrarAplicacao()) {
            throw Exception(QStringLiteral("Aplicacao encerrada"));
        }
    }
    TComponent* Form = Power->CriarForm();
    if (auto* F = dynamic_cast<TCustomForm*>(Form)) {
        F->Show();
    }
    // The parameters must be loaded before ActionExecutar runs, or the routine would work without
    // the file's values.
    Power->AbrirParam(AArquivo);
    if (auto* FormPower = dynamic_cast<InFrmVisPower*>(Form)) {
        if (TBasicAction* Executar = FormPower->ActionExecutar()) {
            Executar->Execute();
        }
    }
    // Power points into the same object as DM, so it may be used just while the module lives; the
    // execution above can have ended it.
    if (nUtilMini::EhExecucaoAutomatica() && Vivo(DM)) {
        Logar(QString::fromLatin1(DM->ClassName()), Power->GetLogSaida());
    }
}

// With AFixas given, the switch need only be present and its value is ignored. Otherwise the value
// lists the actions, as in -acao:ActionA,ActionB, and names the form does not have are skipped.
void TnAutoExecuteLinhaComando::ExecutarAcoes(const QString& AChave, const QString& AFixas) {
    if (!TemChave(AChave) || !Vivo(FDMExec)) {
        return;
    }
    auto* Form = dynamic_cast<InFrmVisPower*>(FDMExec->FForm);
    TnActionList* Lista = Form != nullptr ? Form->ListaAcoes() : nullptr;
    if (Lista == nullptr) {
        return;
    }
    const QStringList Nomes = (AFixas.isEmpty() ? Valor(AChave) : AFixas).split(u',');
    for (const QString& Nome : Nomes) {
        if (TBasicAction* Acao = Lista->FindAction(Nome.trimmed())) {
            Acao->Execute();
        }
    }
}

void TnAutoExecuteLinhaComando::TratarExceptionJobs(const std::exception& E, const QString& ATitulo) {
    const QString Texto = Mensagem(E) + QStringLiteral("\r\n") +
                          (nUtilMini::EhUsoInterno() ? nUtilArquivo::DescreverExcecaoAtual()
                                                     : QStringLiteral("TratarExceptionJobs"));
    // A job stops at its first error: it logs JSON, asks for the close and ends with exit code 2,
    // so the files after it do not run.
    if (nUtilMini::EhJob()) {
        Logar(ATitulo, JsonErro(Texto));
        Fechar();
        rtl::Halt(2);
    }
    Logar(ATitulo, Texto);
    // The program closes once the remaining files have run.
    FFecharAoFim = true;
}

// With the x switch the program closes and the hook stays. After a logged error it closes and the
// hook is then removed. Otherwise the hook is just removed and the program stays open.
void TnAutoExecuteLinhaComando::Finalizar() {
    if (TemChave(QStringLiteral("x"))) {
        // The hook stays: the close question is answered too.
        if (nUtilMini::EhJob()) {
            ForcarFechamento();
        }
        Fechar();
        return;
    }
    if (FFecharAoFim) {
        // Still answered by the hook: the close question too.
        Fechar();
    }
    nUtil::RespostaDialogoModal.Limpar();
}

void TnAutoExecuteLinhaComando::ForcarFechamento() {
    if (!TemChave(QStringLiteral("ForcarFecharJob"))) {
        return;
    }
    // The connection is closed explicitly because Halt below ends the process, and Finalizar does
    // not get as far as its own Fechar.
    if (TnDMConexao* Conexao = nDMConexao_U::nDMConexao; Conexao != nullptr && Conexao->nSQLConnection != nullptr) {
        Conexao->nSQLConnection->Close();
    }
    Logar(TituloLog(), QStringLiteral("Fechamento Forçado Thread ") + QString::number(::syscall(SYS_gettid)) +
                           QStringLiteral(" PID ") + QString::number(::getpid()));
    rtl::Halt(0);
}
