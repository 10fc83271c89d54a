/*
 * Decides which font family is really asked for when a face is named. StandInKind sorts a name
 * into sans, serif or mono, or reports that it can be used as it is; FontFamiliesFor turns that
 * answer into a family list, and FontFaceFor takes its head. Only the cache in IsInstalled is
 * shared state, and it sits behind a mutex.
 */
#include "platform/widgets/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <mutex>

#include "platform/widgets/Application.h"

namespace rtl {
namespace {

enum class TFaceKind { Sans, Serif, Mono };

struct TFaceAlias {
    const char* WindowsName;
    TFaceKind Kind;
};

// Windows faces by the metric-compatible kind that stands in for them.
constexpr TFaceAlias FaceAliases[] = {
    {"Arial", TFaceKind::Sans},
    {"MS Sans Serif", TFaceKind::Sans},
    {"Microsoft Sans Serif", TFaceKind::Sans},
    {"Tahoma", TFaceKind::Sans},
    {"Verdana", TFaceKind::Sans},
    {"Segoe UI", TFaceKind::Sans},
    {"Helvetica", TFaceKind::Sans},
    {"System", TFaceKind::Sans},
    {"Times New Roman", TFaceKind::Serif},
    {"MS Serif", TFaceKind::Serif},
    {"Times", TFaceKind::Serif},
    {"Courier New", TFaceKind::Mono},
    {"Courier", TFaceKind::Mono},
    {"Lucida Console", TFaceKind::Mono},
};

QString LiberationFace(TFaceKind Kind) {
    switch (Kind) {
        case TFaceKind::Serif:
            return QStringLiteral("Liberation Serif");
        case TFaceKind::Mono:
            return QStringLiteral("Liberation Mono");
        case TFaceKind::Sans:
            break;
    }
    return QStringLiteral("Liberation Sans");
}

QString DejaVuFace(TFaceKind Kind) {
    switch (Kind) {
        case TFaceKind::Serif:
            return QStringLiteral("DejaVu Serif");
        case TFaceKind::Mono:
            return QStringLiteral("DejaVu Sans Mono");
        case TFaceKind::Sans:
            break;
    }
    return QStringLiteral("DejaVu Sans");
}

// Ignores case and outer spaces, so " arial " finds "Arial"; null when the name is not in the
// table.
const TFaceAlias* FindAlias(const QString& Name) {
    const QString Trimmed = Name.trimmed();
    for (const TFaceAlias& Alias : FaceAliases) {
        if (Trimmed.compare(QLatin1String(Alias.WindowsName), Qt::CaseInsensitive) == 0) {
            return &Alias;
        }
    }
    return nullptr;
}

// QFontDatabase needs a QGuiApplication. With none, or only a QCoreApplication, callers must
// decide without querying it.
bool DatabaseAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Installed families, asked once per name (the font database is slow to query).
bool IsInstalled(const QString& Family) {
    static std::mutex Mutex;
    static QHash<QString, bool> Cache;
    // Lower case makes "Foo" and "FOO" share one entry. An answer stays for the life of the
    // process, so a family installed later is not noticed once its name was asked.
    const QString Key = Family.toLower();
    std::lock_guard<std::mutex> Lock(Mutex);
    const auto It = Cache.constFind(Key);
    if (It != Cache.constEnd()) {
        return It.value();
    }
    const bool Installed = QFontDatabase::hasFamily(Family);
    Cache.insert(Key, Installed);
    return Installed;
}

// The stand-in kind for Name, or false when Name is used as it is.
bool StandInKind(const QString& Name, bool FixedPitch, TFaceKind& Kind) {
    // The table is checked first, so "Arial" is mapped even on a machine that has it. Kind is set
    // only when the result is true.
    if (const TFaceAlias* Alias = FindAlias(Name)) {
        Kind = Alias->Kind;
        return true;
    }
    if (!Name.trimmed().isEmpty() && DatabaseAvailable() && IsInstalled(Name.trimmed())) {
        return false;
    }
    Kind = FixedPitch ? TFaceKind::Mono : TFaceKind::Sans;
    return true;
}

}  // namespace

Integer ScreenPixelsPerInch() {
    return Screen().PixelsPerInch();
}

QStringList FontFamiliesFor(const QString& Name, bool FixedPitch) {
    TFaceKind Kind;
    if (!StandInKind(Name, FixedPitch, Kind)) {
        return {Name.trimmed()};
    }
    const QString Liberation = LiberationFace(Kind);
    // DejaVu is returned alone here so that FontFaceFor, which takes the first entry, does not
    // name a missing Liberation face. Without a database nothing can be checked and both are
    // listed: "Courier New" gives Liberation Mono, then DejaVu Sans Mono.
    if (DatabaseAvailable() && !IsInstalled(Liberation)) {
        return {DejaVuFace(Kind)};
    }
    return {Liberation, DejaVuFace(Kind)};
}

QString FontFaceFor(const QString& Name, bool FixedPitch) {
    // Each path of FontFamiliesFor returns at least one name, which constFirst needs.
    return FontFamiliesFor(Name, FixedPitch).constFirst();
}

QStringList MappedWindowsFaces() {
    QStringList Faces;
    for (const TFaceAlias& Alias : FaceAliases) {
        Faces.append(QLatin1String(Alias.WindowsName));
    }
    return Faces;
}

void ApplyTextSettings(QFont& Font) {
    Font.setKerning(false);
    Font.setHintingPreference(QFont::PreferFullHinting);
}

void InstallFontSubstitutions() {
    // insertSubstitutions appends to what is registered for a name, so the list is built only
    // once.
    static std::once_flag Once;
    std::call_once(Once, [] {
        for (const TFaceAlias& Alias : FaceAliases) {
            const QString Name = QLatin1String(Alias.WindowsName);
            QFont::insertSubstitutions(Name, {LiberationFace(Alias.Kind), DejaVuFace(Alias.Kind)});
        }
    });
}

}  // namespace rtl
