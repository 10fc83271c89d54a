/*
 * Ties a file extension to a program in two places at once: registry keys under the classes root,
 * and the desktop's own files under the XDG folders (a MIME package, a desktop entry and the
 * default in mimeapps.list). Writing goes registry first, then files, then the tools that rebuild
 * the desktop's databases from those files. The check rebuilds the same strings and file texts and
 * compares them with what is stored, so a change to a written format makes existing associations
 * count as absent until they are written again. The last part reads two installation folders from
 * the local machine's registry.
 */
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

// Creates the key when it is missing. A relative name opens below the key Reg already has open, so
// successive calls walk down a path one level at a time; CloseKey takes Reg back to the root.
void Abrir(TRegistry& Reg, const QString& Chave) {
    if (!Reg.OpenKey(Chave, true))
        throw ERegistryException(QStringLiteral("Não foi possível abrir a chave \"%1\"").arg(Chave));
}

// An unset, empty or relative value is ignored in favour of Padrao below the home folder; only an
// absolute path counts. Padrao must therefore begin with "/".
QString PastaXdg(const char* Variavel, const QString& Padrao) {
    const QString Pasta = qEnvironmentVariable(Variavel);
    return Pasta.startsWith(u'/') ? Pasta : QDir::homePath() + Padrao;
}

QString PastaDados() {
    return PastaXdg("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

// Tipo as a part of a file name and of a MIME type: letters, digits, ".", "-" and "_".
QString NomeSeguro(const QString& Tipo) {
    // Works character by character, so the length stays the same: "Doc Ação" gives "Doc_A__o". The
    // test against 128 is needed because isLetterOrNumber also accepts accented letters.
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
    // An empty argument must be quoted too, or it would vanish from the line.
    bool Quotar = Argumento.isEmpty();
    for (const QChar C : Argumento)
        Quotar = Quotar || Reservados.contains(C);
    QString Result;
    for (const QChar C : Argumento) {
        if (Quotar && (C == u'"' || C == u'`' || C == u'$' || C == u'\\'))
            Result += u'\\';
        // A "%" starts a field code in an Exec line, so a literal one is doubled whether or not
        // the argument is quoted. For example, 50%$ becomes "50%%\$", quotes included.
        Result += C == u'%' ? QStringLiteral("%%") : QString(C);
    }
    return Quotar ? u'"' + Result + u'"' : Result;
}

// An Exec line as a value of the desktop entry (its backslashes escaped once more).
QString LinhaExec(const QString& Programa, const QString& Parametros) {
    // %f, the place of the file to open, is added directly: ArgumentoExec would double its "%" and
    // make it plain text. With "/opt/app" and "/p /s" the line is: /opt/app %f /p /s
    QStringList Partes{ArgumentoExec(Programa), QStringLiteral("%f")};
    for (const QString& P : Parametros.split(u' ', Qt::SkipEmptyParts))
        Partes << ArgumentoExec(P.trimmed());
    QString Linha = Partes.join(u' ');
    // Must come after the quoting, since it also doubles the backslashes ArgumentoExec put in: \$
    // becomes \\$, which the entry's reader turns back into \$ before it splits the arguments.
    Linha.replace(u'\\', QStringLiteral("\\\\"));
    return Linha;
}

// Both formats built here are written line by line; a break inside a value would start a new line,
// and in a desktop entry a new key.
QString SemQuebras(QString S) {
    S.replace(u'\r', u' ');
    S.replace(u'\n', u' ');
    return S;
}

// Creates the missing folders, then writes to a temporary file that replaces Arquivo only at
// commit. When opening, writing or committing fails, the previous content stays and EFCreateError
// is raised.
void Gravar(const QString& Arquivo, const QByteArray& Dados) {
    QDir().mkpath(QFileInfo(Arquivo).absolutePath());
    QSaveFile F(Arquivo);
    if (!F.open(QIODevice::WriteOnly) || F.write(Dados) != Dados.size() || !F.commit())
        throw EFCreateError(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(Arquivo));
}

QString ArquivoMime(const QString& Tipo) {
    return PastaDados() + QStringLiteral("/mime/packages/") + NomeSeguro(Tipo) + QStringLiteral(".xml");
}

QString ArquivoDesktop(const QString& Tipo) {
    return PastaDados() + QStringLiteral("/applications/") + NomeSeguro(Tipo) + QStringLiteral(".desktop");
}

QString ArquivoMimeApps() {
    return PastaXdg("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/mimeapps.list");
}

QByteArray TextoMime(const QString& Tipo, const QString& Extensao) {
    QString Xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"%1\">\n"
        "    <comment>%2</comment>\n"
        "    <glob pattern=\"*.%3\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
    // The three values go in with a single arg call, so a "%2" inside Tipo is not taken for a
    // placeholder. Escaping keeps "&" and "<" from breaking the XML.
    Xml = Xml.arg(TipoMime(Tipo), SemQuebras(Tipo).toHtmlEscaped(), SemQuebras(Extensao).toHtmlEscaped());
    return Xml.toUtf8();
}

QByteArray TextoEntradaDesktop(const QString& Icone, const QString& Tipo, const QString& Programa,
                               const QString& Parametros) {
    QStringList L{QStringLiteral("[Desktop Entry]"),
                  QStringLiteral("Type=Application"),
                  QStringLiteral("Name=") + SemQuebras(Tipo),
                  QStringLiteral("Exec=") + SemQuebras(LinhaExec(Programa, QString())),
                  QStringLiteral("MimeType=") + TipoMime(Tipo) + u';',
                  QStringLiteral("NoDisplay=true")};
    // Has to precede the action below: keys belong to the last group header above them, so an icon
    // added later would land in the print action's group.
    if (!Icone.isEmpty())
        L << QStringLiteral("Icon=") + SemQuebras(Icone);
    if (!Parametros.isEmpty()) {
        // Actions belongs to the main group and announces the group that follows; the identifier
        // Imprimir must be the same in both.
        L << QStringLiteral("Actions=Imprimir;") << QString() << QStringLiteral("[Desktop Action Imprimir]")
          << QStringLiteral("Name=Imprimir")
          << QStringLiteral("Exec=") + SemQuebras(LinhaExec(Programa, Parametros));
    }
    return (L.join(u'\n') + u'\n').toUtf8();
}

// The file's bytes when it is a plain file of at most 1 MiB; null otherwise.
QByteArray LerPequeno(const QString& Arquivo) {
    QFile F(Arquivo);
    if (!F.open(QIODevice::ReadOnly) || F.size() > 1024 * 1024)
        return QByteArray();
    const QByteArray Dados = F.readAll();
    // Reading an empty file can give a null array; it is turned into an empty one so that null
    // keeps meaning "not read".
    return Dados.isNull() ? QByteArray("") : Dados;
}

// The lines of mimeapps.list without trailing empty ones, with the position of the line of the MIME
// type in [Default Applications] (-1 when absent) and of that section's header (-1 when absent).
struct TMimeApps {
    QStringList Linhas;
    qsizetype Secao = -1;
    qsizetype Linha = -1;
};

// Chave is expected with its final "=", as ChavePadrao builds it; without that,
// "application/x-doc" would also match the line of "application/x-docx".
TMimeApps LerMimeApps(const QString& Chave) {
    TMimeApps M;
    M.Linhas = QString::fromUtf8(LerPequeno(ArquivoMimeApps())).split(u'\n');
    // Splitting empty text gives one empty line, so a missing file ends here as an empty list. It
    // also keeps the file from gaining a blank line on each rewrite, as the writer adds the final
    // break itself.
    while (!M.Linhas.isEmpty() && M.Linhas.last().trimmed().isEmpty())
        M.Linhas.removeLast();
    for (qsizetype I = 0; I < M.Linhas.size(); ++I) {
        if (M.Linhas[I].trimmed() == u"[Default Applications]") {
            M.Secao = I;
            break;
        }
    }
    if (M.Secao >= 0) {
        // Stops at the next header, because the same MIME type may also appear in other sections,
        // such as the added associations, which must not be touched.
        for (qsizetype I = M.Secao + 1; I < M.Linhas.size() && !M.Linhas[I].trimmed().startsWith(u'['); ++I) {
            if (M.Linhas[I].trimmed().startsWith(Chave)) {
                M.Linha = I;
                break;
            }
        }
    }
    return M;
}

QString ChavePadrao(const QString& Tipo) {
    return TipoMime(Tipo) + u'=';
}

// The MIME type is in lower case while the desktop file's name keeps its case: "Doc 1" gives
// "application/x-doc_1=Doc_1.desktop;". The name has to match the one ArquivoDesktop builds.
QString ValorPadrao(const QString& Tipo) {
    return ChavePadrao(Tipo) + NomeSeguro(Tipo) + QStringLiteral(".desktop;");
}

// The user's default application of the MIME type, in [Default Applications] of mimeapps.list.
void GravarPadraoUsuario(const QString& Tipo) {
    // Other lines are kept as read. A missing section is added at the end with its entry, an
    // existing entry is replaced whole, and a new one goes right below the header, where it surely
    // belongs to the section.
    TMimeApps M = LerMimeApps(ChavePadrao(Tipo));
    const QString Valor = ValorPadrao(Tipo);
    if (M.Secao < 0)
        M.Linhas << QStringLiteral("[Default Applications]") << Valor;
    else if (M.Linha >= 0)
        M.Linhas[M.Linha] = Valor;
    else
        M.Linhas.insert(M.Secao + 1, Valor);
    Gravar(ArquivoMimeApps(), (M.Linhas.join(u'\n') + u'\n').toUtf8());
}

// The default value of a key of HKEY_CLASSES_ROOT; null when the key is missing.
QString ValorClasse(const QString& Chave) {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    if (!Reg.OpenKeyReadOnly(Chave))
        return QString();
    const QString Valor = Reg.ReadString(QString());
    return Valor.isNull() ? QStringLiteral("") : Valor;
}

// Best effort: a program not found in PATH is skipped and the exit code is not looked at, so a
// desktop without these tools does not make the registration fail. The waits are bounded: up to 10
// s to start, 10 s to finish, then a kill and 1 s more.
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

// Extensao comes without its dot, which is added here. Steps already done stay in place when a
// later one raises.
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
            // Back to the root before the next path; otherwise Tipo would be created below the key
            // still open, Tipo itself or its DefaultIcon.
            Reg.CloseKey();
            for (const QString& Chave :
                 {Tipo, QStringLiteral("shell"), QStringLiteral("open"), QStringLiteral("command")})
                Abrir(Reg, Chave);
            // The empty value name is the key's default value. "%1" is stored literally, as the
            // place of the file to open.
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
            // Opened without creating it. The user's own choice for the extension is kept here and
            // takes precedence over the class written above, so it is removed.
            if (Reg.OpenKey(
                    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\"),
                    false))
                Reg.DeleteKey(u'.' + Extensao);
        }
        Gravar(ArquivoMime(Tipo), TextoMime(Tipo, Extensao));
        Gravar(ArquivoDesktop(Tipo), TextoEntradaDesktop(Icone, Tipo, Programa, Parametros));
        GravarPadraoUsuario(Tipo);
        // Comes last because the tools read the files just written.
        AvisarMudancaConfiguracao();
    } catch (Exception& E) {
        // The message is changed on the caught object and the same object is thrown again, so
        // callers still see the original exception type.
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

// Only reads, and any difference or exception gives False. The command strings must stay in step
// with those GravarRegistroExtensao writes: with Parametros "/p" both give the quoted program,
// "%1" in quotes and /p, with single spaces between.
bool ExtensaoAssociada(const QString& Icone, const QString& Tipo, const QString& Programa,
                       const QString& Extensao, const QString& Parametros) {
    try {
        const QString Aberto = u'"' + Programa + QStringLiteral("\" \"%1\"");
        if (ValorClasse(Tipo) != Tipo || ValorClasse(u'.' + Extensao) != Tipo ||
            ValorClasse(Tipo + QStringLiteral("\\shell\\open\\command")) != Aberto)
            return false;
        // A print command or icon AssociarExtensao does not write is not looked at.
        if (!Parametros.isEmpty() &&
            ValorClasse(Tipo + QStringLiteral("\\shell\\print\\command")) != Aberto + u' ' + Parametros)
            return false;
        if (!Icone.isEmpty() && ValorClasse(Tipo + QStringLiteral("\\DefaultIcon")) != Icone)
            return false;
        {
            TRegistry Reg(KEY_READ);
            Reg.SetRootKey(HKEY_CURRENT_USER);
            // The mere existence of this key is a mismatch, since registering deletes it.
            if (Reg.KeyExists(
                    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.") +
                    Extensao))
                return false;
        }
        if (LerPequeno(ArquivoMime(Tipo)) != TextoMime(Tipo, Extensao) ||
            LerPequeno(ArquivoDesktop(Tipo)) != TextoEntradaDesktop(Icone, Tipo, Programa, Parametros))
            return false;
        const TMimeApps M = LerMimeApps(ChavePadrao(Tipo));
        // Spaces around the line are tolerated, but a further application listed after ours makes
        // it differ.
        return M.Linha >= 0 && M.Linhas[M.Linha].trimmed() == ValorPadrao(Tipo);
    } catch (...) {
        return false;
    }
}

// A folder that does not exist has nothing to index, so its tool is not run.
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

// A missing key and any exception both give a null string, which lets callers try another place
// without handling errors.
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
    // The 64-bit view of the registry is asked first; the process's default view is used only when
    // that gives nothing.
    QString Result = LerValor(KEY_ALL_ACCESS | KEY_WOW64_64KEY, Chave, Valor);
    if (Result.isEmpty())
        Result = LerValor(KEY_ALL_ACCESS, Chave, Valor);
    return Result;
}

QString PegarDirProgramFiles() {
    QString Result = LerValor(KEY_ALL_ACCESS, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                              QStringLiteral("ProgramFilesDir"));
    // Removes one final separator, so that callers can add their own; a value that is just a
    // separator is left as it is.
    if (Result.size() > 1 && (Result.endsWith(u'\\') || Result.endsWith(u'/')))
        Result.chop(1);
    return Result;
}

}  // namespace nUtilArquivo
