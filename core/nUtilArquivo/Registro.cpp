#include "core/nUtilArquivo/Registro.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include "platform/classes/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilArquivoMini {

namespace {

void Abrir(TRegistry& Reg, const QString& Chave) {
    if (!Reg.OpenKey(Chave, true))
        throw ERegistryException(QStringLiteral("Não foi possível abrir a chave \"%1\"").arg(Chave));
}

QString PastaXdg(const char* Variavel, const QString& Padrao) {
    const QString Pasta = qEnvironmentVariable(Variavel);
    return Pasta.startsWith(u'/') ? Pasta : QDir::homePath() + Padrao;
}

QString PastaDados() {
    return PastaXdg("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

// Tipo as a part of a file name and of a MIME type: letters, digits, ".", "-" and "_".
QString NomeSeguro(const QString& Tipo) {
    QString Result;
    for (const QChar C : Tipo)
        Result +=
            (C.isLetterOrNumber() && C.unicode() < 128) || C == u'.' || C == u'-' || C == u'_' ? C : u'_';
    return Result;
}

QString TipoMime(const QString& Tipo) {
    return QStringLiteral("application/x-") + NomeSeguro(Tipo).toLower();
}

// One argument of an Exec line, quoted when it needs it.
QString ArgumentoExec(const QString& Argumento) {
    static const QString Reservados = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    bool Quotar = Argumento.isEmpty();
    for (const QChar C : Argumento)
        Quotar = Quotar || Reservados.contains(C);
    QString Result;
    for (const QChar C : Argumento) {
        if (Quotar && (C == u'"' || C == u'`' || C == u'$' || C == u'\\'))
            Result += u'\\';
        Result += C == u'%' ? QStringLiteral("%%") : QString(C);
    }
    return Quotar ? u'"' + Result + u'"' : Result;
}

// An Exec line as a value of the desktop entry (its backslashes escaped once more).
QString LinhaExec(const QString& Programa, const QString& Parametros) {
    QStringList Partes{ArgumentoExec(Programa), QStringLiteral("%f")};
    for (const QString& P : Parametros.split(u' ', Qt::SkipEmptyParts))
        Partes << ArgumentoExec(P.trimmed());
    QString Linha = Partes.join(u' ');
    Linha.replace(u'\\', QStringLiteral("\\\\"));
    return Linha;
}

QString SemQuebras(QString S) {
    S.replace(u'\r', u' ');
    S.replace(u'\n', u' ');
    return S;
}

void Gravar(const QString& Arquivo, const QByteArray& Dados) {
    QDir().mkpath(QFileInfo(Arquivo).absolutePath());
    QSaveFile F(Arquivo);
    if (!F.open(QIODevice::WriteOnly) || F.write(Dados) != Dados.size() || !F.commit())
        throw EFCreateError(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(Arquivo));
}

void GravarMime(const QString& Tipo, const QString& Extensao) {
    QString Xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"%1\">\n"
        "    <comment>%2</comment>\n"
        "    <glob pattern=\"*.%3\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
    Xml = Xml.arg(TipoMime(Tipo), SemQuebras(Tipo).toHtmlEscaped(), SemQuebras(Extensao).toHtmlEscaped());
    Gravar(PastaDados() + QStringLiteral("/mime/packages/") + NomeSeguro(Tipo) + QStringLiteral(".xml"),
           Xml.toUtf8());
}

void GravarEntradaDesktop(const QString& Icone, const QString& Tipo, const QString& Programa,
                          const QString& Parametros) {
    QStringList L{QStringLiteral("[Desktop Entry]"),
                  QStringLiteral("Type=Application"),
                  QStringLiteral("Name=") + SemQuebras(Tipo),
                  QStringLiteral("Exec=") + SemQuebras(LinhaExec(Programa, QString())),
                  QStringLiteral("MimeType=") + TipoMime(Tipo) + u';',
                  QStringLiteral("NoDisplay=true")};
    if (!Icone.isEmpty())
        L << QStringLiteral("Icon=") + SemQuebras(Icone);
    if (!Parametros.isEmpty()) {
        L << QStringLiteral("Actions=Imprimir;") << QString() << QStringLiteral("[Desktop Action Imprimir]")
          << QStringLiteral("Name=Imprimir")
          << QStringLiteral("Exec=") + SemQuebras(LinhaExec(Programa, Parametros));
    }
    Gravar(PastaDados() + QStringLiteral("/applications/") + NomeSeguro(Tipo) + QStringLiteral(".desktop"),
           (L.join(u'\n') + u'\n').toUtf8());
}

// The user's default application of the MIME type, in [Default Applications] of mimeapps.list.
void GravarPadraoUsuario(const QString& Tipo) {
    const QString Arquivo =
        PastaXdg("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/mimeapps.list");
    QStringList Linhas;
    QFile F(Arquivo);
    if (F.open(QIODevice::ReadOnly) && F.size() <= 1024 * 1024)
        Linhas = QString::fromUtf8(F.readAll()).split(u'\n');
    F.close();
    while (!Linhas.isEmpty() && Linhas.last().trimmed().isEmpty())
        Linhas.removeLast();
    const QString Chave = TipoMime(Tipo) + u'=';
    const QString Valor = Chave + NomeSeguro(Tipo) + QStringLiteral(".desktop;");
    qsizetype Secao = -1;
    for (qsizetype I = 0; I < Linhas.size(); ++I) {
        if (Linhas[I].trimmed() == u"[Default Applications]") {
            Secao = I;
            break;
        }
    }
    if (Secao < 0) {
        Linhas << QStringLiteral("[Default Applications]") << Valor;
    } else {
        qsizetype I = Secao + 1;
        for (; I < Linhas.size() && !Linhas[I].trimmed().startsWith(u'['); ++I) {
            if (Linhas[I].trimmed().startsWith(Chave))
                break;
        }
        if (I < Linhas.size() && Linhas[I].trimmed().startsWith(Chave))
            Linhas[I] = Valor;
        else
            Linhas.insert(Secao + 1, Valor);
    }
    Gravar(Arquivo, (Linhas.join(u'\n') + u'\n').toUtf8());
}

void Executar(const QString& Programa, const QStringList& Argumentos) {
    const QString Caminho = QStandardPaths::findExecutable(Programa);
    if (Caminho.isEmpty())
        return;
    QProcess P;
    P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    P.setStandardOutputFile(QProcess::nullDevice());
    P.start(Caminho, Argumentos);
    if (P.waitForStarted(10000) && !P.waitForFinished(10000)) {
        P.kill();
        P.waitForFinished(1000);
    }
}

}  // namespace

void GravarRegistroExtensao(const QString& Icone, const QString& Tipo, const QString& Programa,
                            const QString& Extensao, const QString& Parametros) {
    try {
        {
            TRegistry Reg(KEY_ALL_ACCESS);
            Reg.SetRootKey(HKEY_CLASSES_ROOT);
            Abrir(Reg, Tipo);
            Reg.WriteString(QString(), Tipo);
            if (!Icone.isEmpty()) {
                Abrir(Reg, QStringLiteral("DefaultIcon"));
                Reg.WriteString(QString(), Icone);
            }
            Reg.CloseKey();
            for (const QString& Chave :
                 {Tipo, QStringLiteral("shell"), QStringLiteral("open"), QStringLiteral("command")})
                Abrir(Reg, Chave);
            Reg.WriteString(QString(), u'"' + Programa + QStringLiteral("\" \"%1\""));
            if (!Parametros.isEmpty()) {
                Reg.CloseKey();
                for (const QString& Chave :
                     {Tipo, QStringLiteral("shell"), QStringLiteral("print"), QStringLiteral("command")})
                    Abrir(Reg, Chave);
                Reg.WriteString(QString(), u'"' + Programa + QStringLiteral("\" \"%1\" ") + Parametros);
            }
        }
        {
            TRegistry Reg(KEY_ALL_ACCESS);
            Reg.SetRootKey(HKEY_CLASSES_ROOT);
            Abrir(Reg, u'.' + Extensao);
            Reg.WriteString(QString(), Tipo);
        }
        {
            TRegistry Reg(KEY_ALL_ACCESS);
            Reg.SetRootKey(HKEY_CURRENT_USER);
            if (Reg.OpenKey(
                    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\"),
                    false))
                Reg.DeleteKey(u'.' + Extensao);
        }
        GravarMime(Tipo, Extensao);
        GravarEntradaDesktop(Icone, Tipo, Programa, Parametros);
        GravarPadraoUsuario(Tipo);
        AvisarMudancaConfiguracao();
    } catch (Exception& E) {
        E.SetMessage(QStringLiteral("Não foi possível criar o registro da extensão ") + Extensao +
                     QStringLiteral("! ") +
                     QStringLiteral("Verifique os direitos de usuário do Sistema Operacional.\r\n") +
                     QStringLiteral("Msg Original: ") + E.Message());
        throw;
    }
}

void AssociarExtensao(const QString& Icone, const QString& Tipo, const QString& Programa,
                      const QString& Extensao, const QString& Parametros) {
    GravarRegistroExtensao(Icone, Tipo, Programa, Extensao, Parametros);
}

void AvisarMudancaConfiguracao() {
    const QString Dados = PastaDados();
    if (QFileInfo::exists(Dados + QStringLiteral("/mime/packages")))
        Executar(QStringLiteral("update-mime-database"), {Dados + QStringLiteral("/mime")});
    if (QFileInfo::exists(Dados + QStringLiteral("/applications")))
        Executar(QStringLiteral("update-desktop-database"), {Dados + QStringLiteral("/applications")});
}

}  // namespace nUtilArquivoMini

namespace nUtilArquivo {

namespace {

QString LerValor(LongWord Acesso, const QString& Chave, const QString& Valor) {
    try {
        TRegistry Reg(Acesso);
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!Reg.OpenKey(Chave, false))
            return QString();
        return Reg.ReadString(Valor);
    } catch (...) {
        return QString();
    }
}

}  // namespace

QString PegarDirInstalacaoFirebird() {
    const QString Chave = QStringLiteral("SOFTWARE\\Firebird Project\\Firebird Server\\Instances");
    const QString Valor = QStringLiteral("DefaultInstance");
    QString Result = LerValor(KEY_ALL_ACCESS | KEY_WOW64_64KEY, Chave, Valor);
    if (Result.isEmpty())
        Result = LerValor(KEY_ALL_ACCESS, Chave, Valor);
    return Result;
}

QString PegarDirProgramFiles() {
    QString Result = LerValor(KEY_ALL_ACCESS, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                              QStringLiteral("ProgramFilesDir"));
    if (Result.size() > 1 && (Result.endsWith(u'\\') || Result.endsWith(u'/')))
        Result.chop(1);
    return Result;
}

}  // namespace nUtilArquivo
