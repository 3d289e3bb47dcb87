// Hands an address to the program the desktop opens it with: a web address to the browser, a
// "mailto:" address to the mail program.
#pragma once

#include <QString>
#include <QStringList>

namespace quillmark {

// Opens address without waiting for the program that shows it; a failure is not reported.
void OpenAddress(const QString& address);

// For tests: while one exists, OpenAddress records each address here instead of opening it.
class TCapturedAddresses {
public:
    TCapturedAddresses();
    ~TCapturedAddresses();
    TCapturedAddresses(const TCapturedAddresses&) = delete;
    TCapturedAddresses& operator=(const TCapturedAddresses&) = delete;

    const QStringList& Addresses() const { return FAddresses; }

private:
    friend void OpenAddress(const QString& address);
    QStringList FAddresses;
    TCapturedAddresses* FPrevious;
};

} // namespace quillmark
