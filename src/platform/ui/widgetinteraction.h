/*
 * Declares the widget-side overrides of QuietInteraction. The dialog methods return the user's
 * answer, or an empty optional when the dialog was cancelled; the two pointer methods read and set
 * the application override cursor as a MousePointer value.
 */
#pragma once

#include "platform/ui/widgetunit.h"

#include "platform/ui/interaction.h"

// The seam as the user meets it: Qt message boxes, prompts, file dialogs and the mouse pointer.
class WidgetInteraction : public QuietInteraction
{
public:
    int msgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> pickFolder(const QString& title, const QString& startFolder) override;
    std::optional<QString> pickOpenFile(const QString& title, const QString& startFolder,
                                        const QString& filter) override;
    std::optional<QString> pickSaveFile(const QString& title, const QString& startPath,
                                        const QString& filter) override;
    int showModal(QObject* dialog) override;
    void beep() override;
    MousePointer mousePointer() const override;
    void setMousePointer(MousePointer pointer) override;
};
