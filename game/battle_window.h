// Form1, the battle window: the play field with the heroine's ship, the shots, the small
// enemies and the boss, the status panel Waku, and the two timers that drive the battle.
//
// The class is spread over files named for what they hold:
//   battle_window.cpp  design data, the load handler and the handler wiring
//   battle_step.cpp    the battle step shared by the normal and the boss phase
//   ship_control.cpp   steering, firing, keys and tamaderu
//   pause_panel.cpp    pause, the status panel's moves and its three buttons
#pragma once

#include <cstdint>
#include <string>

#include "game/game_record.h"
#include "platform/window.h"

namespace panyon {

class Form1 : public Window {
public:
    // The windows the battle hands over to, known only as windows to show.
    struct Exits {
        Window& gameOver;    // after a crash
        Window& stageClear;  // after the boss falls
        Window& help;        // the help button
    };
    Form1(Toolkit& toolkit, Module1& module1, Exits exits);

    // Captions of the window.
    static constexpr const char* kPlayCaption = "Ｇａｍｅ　　Ｐｌａｙ･･･････";
    static constexpr const char* kPauseCaption = "ＧＡＭＥ　　ＳＴＯＰ！！";
    static constexpr const char* kResumeCaption = "Ｇａｍｅ　Ｐｌａｙ･･･････";
    // A shot whose top has risen above this line has left the field: the step parks it, and
    // its slot is free for the next shot.
    static constexpr float kShotGoneAbove = -400;

    // --- Controls ------------------------------------------------------------------------
    PictureBox* Image1 = nullptr;    // empty, above every sprite: takes the mouse over the field
    PictureBox* ANT = nullptr;       // the heroine, the player's ship
    ControlArray<PictureBox, 9> TEKI;  // the small enemies 0 to 7 and the boss, 8
    ControlArray<Shape, 14> tama;    // the shot slots; a shot at top -2000 is parked
    Label* dam = nullptr;            // the floating damage number
    ControlArray<PictureBox, 5> HYO;  // hidden: the ship's looks (front, left, right, hit, blank)
    ControlArray<PictureBox, 4> TEH;  // hidden: the boss's looks
    Timer* Timer1 = nullptr;         // the normal-phase step
    Timer* Timer2 = nullptr;         // the boss-phase step
    Frame* Waku = nullptr;           // the status panel; its caption shows the level
    CommandButton* Owa = nullptr;    // 終了: quit
    CommandButton* Command1 = nullptr;  // 戻らせる: resume
    CommandButton* Command2 = nullptr;  // ヘルプ: help
    Label* Label1 = nullptr;         // the rank
    ProgressBar* LIFE = nullptr;     // the shown HP
    Label* HPH = nullptr;            // the HUD text: HP, score, experience
    ProgressBar* EXB = nullptr;      // experience toward the next level
    ProgressBar* HIT = nullptr;      // the boss's HP, uncovered in the boss phase

    // --- Battle variables: they belong to the window and survive its close ------------------
    std::int32_t idleTicks = 0;    // steps since the pointer last moved, counted down
    std::int32_t shotSpeed = 0;    // base rise of a shot per step
    std::int32_t tickCount = 0;    // battle steps run
    std::int32_t hurtTicks = 0;    // 50 on a hit, counted down each step
    std::int32_t blink = 0;        // 0/1 toggle of the hurt blink
    std::int32_t damage = 0;       // damage of the last hit
    std::int32_t damRise = 0;      // rise speed of the damage label
    std::int32_t enemiesLeft = 0;  // small enemies to shoot down before the boss comes
    std::int32_t bossHp = 0;
    std::int32_t bossDx = 0;
    std::int32_t bossDy = 0;
    std::int32_t shotMax = 0;      // highest shot slot index

    // --- Handlers ---------------------------------------------------------------------------
    void Form_Load() override;
    void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) override;
    void Form_MouseDown(const MouseEventArgs& args) override;
    void Image1_MouseDown(const MouseEventArgs& args);
    void Image1_MouseMove(const MouseEventArgs& args);
    void Image1_MouseUp(const MouseEventArgs& args);
    void Command1_Click();
    void Command2_Click();
    void Owa_Click();
    void Timer1_Timer();
    void Timer2_Timer();

    // Launches one shot from the ship into the first free slot, if there is one.
    void tamaderu();
    // Puts a shot on the ship in the lowest free slot up to lastSlot; false when none is free.
    bool launchShot(std::int32_t lastSlot);

    // The HUD text of HPH for the record as it stands.
    std::string hudText() const;
    // Whether the battle runs (both timers enabled) rather than being paused.
    bool running() const { return Timer1->enabled() || Timer2->enabled(); }

protected:
    void bindControls(ControlBinder& binder) override;

private:
    // Where an enemy sent back above the window lands: Top = -(r * span + base).
    struct ReEntry {
        double span;
        double base;
    };
    // The points where the boss-phase step differs from the normal-phase step.
    struct Phase {
        bool showsBossHp;                  // HIT follows bossHp
        std::int16_t lastEnemy;            // the enemy loop runs TEKI(0) .. TEKI(lastEnemy)
        std::int32_t fallPerRank;          // a small enemy falls rank * this / 3 + 50
        ReEntry shotDown;                  // where a small enemy shot down re-enters
        bool endsInStageClear;             // the step ends in the stage clear, not the switch
    };
    static const Phase kNormalPhase;
    static const Phase kBossPhase;
    static const ReEntry kBottomReEntry;  // an image that fell past the bottom

    void battleStep(const Phase& phase);
    void levelUp();
    void updateEnemy(std::int16_t i, const Phase& phase);
    void hitShip(std::int16_t i);
    void shotHits(std::int16_t i, std::int16_t j, const Phase& phase);
    void reEnter(PictureBox& enemy, ReEntry to);
    void moveBoss();
    void crash();
    void switchToBossPhase();
    void stageClear();
    void pause();
    void movePanel(float px, float py, std::int16_t button);
    bool stepPanelToward(float x, float y, float targetX, float targetY);

    Module1& module1_;
    Exits exits_;
};

}  // namespace panyon
