#include "ui/qt/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace quillmark {

namespace {

TCapturedAddresses* capture = nullptr;

} // namespace

void OpenAddress(const QString& address) {
    if (capture != nullptr) {
        capture->FAddresses.append(address);
        return;
    }
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

TCapturedAddresses::TCapturedAddresses() : FPrevious(std::exchange(capture, this)) {}

TCapturedAddresses::~TCapturedAddresses() {
    capture = FPrevious;
}

} // namespace quillmark
