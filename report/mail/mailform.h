#pragma once
// The dialog that mails the file of the last export: recipients typed or
// picked from the address book the program's settings keep, a subject and
// a note, and a login for this send when the server wants one that the
// user's ~/.netrc does not give. It signs on (reads and checks the server
// settings) when it is made, so a missing server fails the showing.

#include "report/mail/smtpmail.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vellium {

class MailForm : public QDialog {
    Q_OBJECT

public:
    explicit MailForm(QWidget *parent = nullptr);
    ~MailForm() override;

    QLineEdit *addressBox() const { return m_txtAdress; }
    QLineEdit *subjectBox() const { return m_txtSubject; }
    QPlainTextEdit *noteBox() const { return m_txtNote; }
    QLineEdit *userBox() const { return m_txtUser; }
    QLineEdit *passwordBox() const { return m_txtPassword; }
    QPushButton *addressButton() const { return m_cmdAdress; }
    QPushButton *sendButton() const { return m_cmdSend; }
    QPushButton *cancelButton() const { return m_cmdCancle; }

public slots:
    // The dialog ends only through its own buttons.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void pickAddresses();
    void sendMail();

    mail::ServerSettings m_server;
    QLineEdit *m_txtAdress;
    QPushButton *m_cmdAdress;
    QLineEdit *m_txtSubject;
    QPlainTextEdit *m_txtNote;
    QLineEdit *m_txtUser;
    QLineEdit *m_txtPassword;
    QPushButton *m_cmdSend;
    QPushButton *m_cmdCancle;
    bool m_ending = false;
};

} // namespace vellium
