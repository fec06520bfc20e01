// The editor's pictures are decoded once for the process and shared: by the controls that show
// the same strip, by the editors of several instances, and by every editor opened later.

#include "tests/support/EditorFixture.h"

#include "ProductResources.h"
#include "editor/controls/DecodedArt.h"
#include "editor/controls/Knob.h"
#include "editor/controls/Toggle.h"

using namespace LumoraTests;

namespace
{
const juce::Image& stripOf (QMA::BaseEditor& editor, const juce::String& id)
{
    for (auto* knob : editor.knobs)
        if (knob->getComponentID() == id)
            return knob->image;
    for (auto* toggle : editor.toggles)
        if (toggle->getComponentID() == id)
            return toggle->image;

    ADD_FAILURE() << "no control " << id;
    static const juce::Image none;
    return none;
}
/** Notes whether a picture's pixels were freed, without holding on to them. */
struct FreeingWatch : juce::ImagePixelData::Listener
{
    explicit FreeingWatch (const juce::Image& image)
        : pixels (image.getPixelData())
    {
        pixels->listeners.add (this);
    }
    ~FreeingWatch() override
    {
        if (!freed)
            pixels->listeners.remove (this);
    }
    void imageDataChanged (juce::ImagePixelData*) override {}
    void imageDataBeingDeleted (juce::ImagePixelData*) override { freed = true; }

    juce::ImagePixelData* const pixels;
    bool freed = false;
};
} // namespace

TEST_F (EditorFixture, ControlsOnTheSamePictureShareOneDecodedStrip)
{
    // juce::Image compares equal when two images are one block of pixels.
    for (const char* id : { "Bass", "Mid", "Treble" })
        EXPECT_EQ (stripOf (*editor, id), stripOf (*editor, "Mix")) << id;
    EXPECT_EQ (stripOf (*editor, "Output  "), stripOf (*editor, "Input"));
    EXPECT_EQ (stripOf (*editor, "MicLine"), stripOf (*editor, "Phase"));

    // Different pictures stay apart.
    EXPECT_NE (stripOf (*editor, "Tube"), stripOf (*editor, "Mix"));
    EXPECT_NE (stripOf (*editor, "Power"), stripOf (*editor, "Phase"));
    EXPECT_TRUE (stripOf (*editor, "Mix").isValid());
}

TEST_F (EditorFixture, EditorsOfOtherInstancesAndLaterEditorsFindThePicturesDecoded)
{
    FreeingWatch mix (stripOf (*editor, "Mix"));
    FreeingWatch art (editor->background.getImage());
    FreeingWatch aboutArt (editor->about.aboutBackground.getImage());

    // A second instance's editor, open at the same time.
    auto second = fromFactory();
    ASSERT_NE (second, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second->createEditorIfNeeded());
    auto* secondBase = dynamic_cast<QMA::BaseEditor*> (secondEditor.get());
    ASSERT_NE (secondBase, nullptr);
    EXPECT_EQ (stripOf (*secondBase, "Mix").getPixelData(), mix.pixels);
    EXPECT_EQ (secondBase->background.getImage().getPixelData(), art.pixels);

    // Both closed, and JUCE's own cache told to let go of what nobody holds (as it does 5 s after
    // the windows closed): the pictures stay, and a new editor gets them without decoding again.
    second->editorBeingDeleted (secondEditor.get());
    secondEditor.reset();
    second.reset();
    closeEditor();
    juce::ImageCache::releaseUnusedImages();
    EXPECT_FALSE (mix.freed || art.freed || aboutArt.freed);

    openEditor();
    EXPECT_EQ (stripOf (*editor, "Mix").getPixelData(), mix.pixels);
    EXPECT_EQ (editor->background.getImage().getPixelData(), art.pixels);
    EXPECT_EQ (editor->about.aboutBackground.getImage().getPixelData(), aboutArt.pixels);
}

TEST (DecodedArt, NoBytesGiveANullPicture)
{
    EXPECT_TRUE (QMA::DecodedArt::get (nullptr, 100).isNull());
    EXPECT_TRUE (QMA::DecodedArt::get (ProductResources::KnobMix_png, 0).isNull());
}
