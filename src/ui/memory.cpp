/*
 * Keeps what the editor remembers between runs in QSettings: a newest-first list of paths per path
 * box, the Query page's newest-first history, the last folder per file dialog, and the window
 * geometry with each named page control's current tab. Each function opens its own default
 * QSettings, so the application's organisation and name must be set before the first call. Lists
 * are cleaned of empty entries and cut to their limit on reading as well as on writing, so an
 * edited settings file never yields longer lists. Object names pass through keyPart before they
 * become keys.
 */
#include "ui/memory.h"

#include <QMainWindow>
#include <QSettings>
#include <QTabWidget>

namespace aethrian::ui {

namespace {

// The trailing slash puts each box's key inside the "recentPaths" group, which forgetRecentFiles
// removes whole; the same holds for dialogFolders.
const QString kRecentGroup = QStringLiteral("recentPaths/");
const QString kFolderGroup = QStringLiteral("dialogFolders/");
const QString kQueryKey = QStringLiteral("query/history");
constexpr qsizetype kQueryChars = 20'000;

// Settings keys may not hold '/' or '\' as part of one name.
QString keyPart(QString name) {
    // "npc/data" becomes "npc_data", so names that differ only by '/' or '_' share one key.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

} // namespace

QStringList recentPaths(const QString& box) {
    QStringList paths = QSettings().value(kRecentGroup + keyPart(box)).toStringList();
    paths.removeAll(QString());
    if (paths.size() > kRecentPaths)
        paths.resize(kRecentPaths);
    return paths;
}

void rememberPath(const QString& box, const QString& path) {
    if (path.isEmpty() || box.isEmpty())
        return;
    QStringList paths = recentPaths(box);
    // Removing before prepending keeps each path once: remembering "b" in ["a","b","c"] gives
    // ["b","a","c"].
    paths.removeAll(path);
    paths.prepend(path);
    if (paths.size() > kRecentPaths)
        paths.resize(kRecentPaths);
    QSettings().setValue(kRecentGroup + keyPart(box), paths);
}

QStringList queryHistory() {
    QStringList queries = QSettings().value(kQueryKey).toStringList();
    queries.removeAll(QString());
    if (queries.size() > kQueries)
        queries.resize(kQueries);
    return queries;
}

void rememberQuery(const QString& sql) {
    // A blank or over-long query is ignored and the stored history stays as it was.
    if (sql.trimmed().isEmpty() || sql.size() > kQueryChars)
        return;
    QStringList queries = queryHistory();
    queries.removeAll(sql);
    queries.prepend(sql);
    if (queries.size() > kQueries)
        queries.resize(kQueries);
    QSettings().setValue(kQueryKey, queries);
}

QString lastFolder(const QString& dialog) {
    return QSettings().value(kFolderGroup + keyPart(dialog)).toString();
}

void rememberFolder(const QString& dialog, const QString& folder) {
    // An empty folder never overwrites the one already stored.
    if (!folder.isEmpty())
        QSettings().setValue(kFolderGroup + keyPart(dialog), folder);
}

void forgetRecentFiles() {
    QSettings settings;
    // Removing a group name removes every key under it; the query history and window state are
    // kept.
    settings.remove(QStringLiteral("recentPaths"));
    settings.remove(QStringLiteral("dialogFolders"));
}

void saveWindowState(const QMainWindow& window) {
    QSettings settings;
    settings.setValue(QStringLiteral("window/geometry"), window.saveGeometry());
    settings.beginGroup(QStringLiteral("pages"));
    // Page controls without an object name are skipped, and two with the same name share one key,
    // the last written winning.
    for (const QTabWidget* tabs : window.findChildren<QTabWidget*>())
        if (!tabs->objectName().isEmpty())
            settings.setValue(keyPart(tabs->objectName()), tabs->currentIndex());
    settings.endGroup();
}

void restoreWindowState(QMainWindow& window) {
    QSettings settings;
    const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
    // On a first run nothing is stored and the window keeps its default geometry.
    if (!geometry.isEmpty())
        window.restoreGeometry(geometry);
    settings.beginGroup(QStringLiteral("pages"));
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        if (tabs->objectName().isEmpty())
            continue;
        // An invalid value means no index was ever saved for this control.
        const QVariant index = settings.value(keyPart(tabs->objectName()));
        // A page that a later version removed leaves the control on its usual page.
        if (index.isValid() && index.toInt() >= 0 && index.toInt() < tabs->count())
            tabs->setCurrentIndex(index.toInt());
    }
    settings.endGroup();
}

} // namespace aethrian::ui
