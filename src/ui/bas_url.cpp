/*
 * Opens a target through the desktop; text without a scheme becomes a local file URL, even if
 * nothing exists there.
 */
#include "ui/bas_url.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "ui/window_text_sinks.h"

namespace basURL {

void ShellOpen(std::u16string_view target) {
    const QUrl url = QUrl::fromUserInput(kivo::ui::ToQString(target), QDir::currentPath(),
                                         QUrl::AssumeLocalFile);
    QDesktopServices::openUrl(url);
}

}  // namespace basURL
