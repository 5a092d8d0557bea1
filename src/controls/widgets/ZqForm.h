#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QWidget;

enum HelpFunctionIds { hftUnknown = 0, hftLogin = 1 };

enum ZqMsgBoxStyles {
    ZqMsg_SaveChanges = 0,
    ZqMsg_CancelConfirm = 1,
    ZqMsg_DeleteConfirm = 2,
    ZqMsg_SelectedItemDeletedElsewhere = 3,
    ZqMsg_ChangedItemDeletedElsewhere = 4,
    ZqMsg_NoDataEntered = 5,
    ZqMsg_NoDataEnteredForWeek = 6,
    ZqMsg_Fail_Update = 90,
    ZqMsg_Fail_Delete = 91,
    ZqMsg_Fail_Refresh = 92,
    ZqMsg_Fail_List = 93,
    ZqMsg_Fail_Print = 94,
};

// The form helper a window carries once: uniform message boxes, the font of
// the window's controls, its help context and trace lines of its load and unload.
class ZqForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AutoApplyFont READ AutoApplyFont WRITE setAutoApplyFont)
    Q_PROPERTY(bool AutoApplyFontSize READ AutoApplyFontSize WRITE setAutoApplyFontSize)
    Q_PROPERTY(int FunctionId READ FunctionId WRITE setFunctionId)
public:
    // Attaches to the host window; the host's object name is the first field of every trace line.
    explicit ZqForm(QWidget* host, const QVariantMap& bag = {});

    void ApplyFont();
    QFont FontToApply() const { return m_fontToApply; }
    void setFontToApply(const QFont& f) { m_fontToApply = f; }

    Q_INVOKABLE int MsgBoxZq(QString& Prompt, int Buttons = 0, const QString& Title = {}, int ErrNo = 0,
                             const QString& ErrDesc = {});
    Q_INVOKABLE int MsgBoxZqStd(int ZqMsgBoxStyle, const QString& SubVar1 = {}, const QString& SubVar2 = {},
                                int ErrNo = 0, const QString& ErrDesc = {});

    bool AutoApplyFont() const { return m_autoApplyFont; }
    void setAutoApplyFont(bool v);
    bool AutoApplyFontSize() const { return m_autoApplyFontSize; }
    void setAutoApplyFontSize(bool v);
    int FunctionId() const { return m_functionId; }
    void setFunctionId(int v);

    // The error text appended to a prompt ("" when there is none).
    static QString ErrorSuffix(int ErrNo, const QString& ErrDesc);

    QVariantMap WriteProperties() const;

signals:
    void ApplyFontToObject(QObject*& obj, bool& ApplyFont, bool& ApplyFontFace, bool& ApplyFontSize);
    void PropertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trace(const QString& text) const;
    QString title(const QString& Title) const;
    void hostLoad();

    QPointer<QWidget> m_host;
    QString m_hostName;
    int m_functionId = hftUnknown;
    bool m_autoApplyFont = false, m_autoApplyFontSize = false;
    QFont m_fontToApply;
    bool m_loaded = false;
};
