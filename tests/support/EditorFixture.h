#pragma once

// Shared set-up for the editor tests: a private HOME (the settings file lives under it), the
// product processor as the plug-in factory builds it with its editor open, and synthetic
// mouse events.

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/Lumora20CEditor.h"
#include "processor/Lumora20CProcessor.h"
#include "tests/support/ProcessorFactory.h"
#include "tests/support/TemporaryHome.h"

namespace LumoraTests
{

/** A mouse event on component at position (its own coordinates) that started at downPosition. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Point<float> downPosition, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, downPosition, now, clicks, position != downPosition);
}

inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };

/** Presses component at its centre, drags it by (dx, dy) and releases, with the given button. */
template <typename ComponentType>
void dragBy (ComponentType& component, float dx, float dy, juce::ModifierKeys button,
             std::function<void()> whileHeld = {})
{
    const auto start = component.getLocalBounds().getCentre().toFloat();
    const auto end = start.translated (dx, dy);
    component.mouseDown (mouseEvent (component, start, button, start));
    component.mouseDrag (mouseEvent (component, start.translated (dx / 2, dy / 2), button, start));
    component.mouseDrag (mouseEvent (component, end, button, start));

    if (whileHeld)
        whileHeld();

    component.mouseUp (mouseEvent (component, end, button, start));
}

/** A left-button press and release at the centre of a button, delivered at once (triggerClick
    would need a message loop, and JUCE's can be run only once per process). */
inline void click (juce::Component& button)
{
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    button.mouseDown (mouseEvent (button, centre, leftButton, centre));
    button.mouseUp (mouseEvent (button, centre, leftButton, centre));
}

/** A processor and its open editor, built the way a host opens the plug-in window. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = fromFactory();
        ASSERT_NE (processor, nullptr);
        openEditor();
    }

    void TearDown() override { closeEditor(); }

    void openEditor()
    {
        editor = dynamic_cast<QMA::Lumora20CEditor*> (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
    }

    void closeEditor()
    {
        if (editor != nullptr && processor != nullptr)
        {
            processor->editorBeingDeleted (editor);
            delete editor;
            editor = nullptr;
        }
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor->valueTreeState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    ScopedTemporaryHome home;
    std::unique_ptr<QMA::Lumora20CProcessor> processor;
    QMA::Lumora20CEditor* editor = nullptr;
};

} // namespace LumoraTests
