#include "content/RankingList.h"

#include "battle/RankingManager.h"
#include "battle/RankingView.h"
#include "content/HudStyle.h"
#include "platform/ui/Widgets.h"
#include "services/I18nManager.h"

namespace content {

using namespace platform;
using namespace platform::ui;
using namespace Quavel;

namespace {

// Compact rows, beside the top bar under the sound button: at most kShownRows of them
// show (RankingView), so the list ends inside the top band (kTopBandHeight) and
// leaves the arena free. Names are 34 units tall: 14.7 px on a 540 px wide phone.
constexpr vec2 kRowSize{400, 48};
constexpr float kRowStep = 54;  // canvas units from one row's top to the next
constexpr float kTop = -280;    // first row's top: under the sound button (its bottom at 265)
constexpr float kRight = -24;   // rows' right edge, from the right of the screen
constexpr int kShownRows = 4;
constexpr vec4 kRowColor{0.11f, 0.14f, 0.22f, 0.82f};

// One row: the node is the resting place, its child "Bg" the part that slides.
const Template& RowTemplate() {
    static const Template t{
        "RankRow", [](Node& row) {
            row.layer = kUILayer;
            auto* rt = row.AddComponent<RectTransform>();
            rt->Apply({{1, 1}, {1, 1}, {1, 1}, {kRight, kTop}, kRowSize});
            // The resting place of the background: an empty rectangle where it sits.
            Node* home = CreateUINode(&row, "PlaceHolder", RectDef::Stretch());
            row.AddComponent<CanvasGroup>();  // RankingView shows and hides the row
            Image* bg = CreatePanel(&row, "Bg", RectDef::Stretch(), kRowColor);
            bg->shadowBlur = 8;
            hud::RoundEnds(bg, kRowSize.y);
            // The player's row: a blue fill and a gold "you" tag where the place number is.
            Image* glow = hud::Pill(&bg->node(), "Highlight", RectDef::Stretch(),
                                    {0.20f, 0.45f, 0.85f, 0.95f});
            glow->node().SetActive(false);
            Node* badge =
                CreateUINode(&bg->node(), "Badge", RectDef::At({0, 0.5f}, {42, 42}, {30, 0}));
            Image* disc = CreateImage(badge, "Disc", RectDef::Stretch(), Sprite::Circle(),
                                      {1.f, 0.74f, 0.2f, 1.f});
            Text* rank =
                CreateText(badge, "Rank", RectDef::Stretch(), "1", 34.f, {0.15f, 0.12f, 0.08f, 1});
            rank->fontStyle = FontStyle::Bold;
            rank->outlineWidth = 0;
            Image* you =
                hud::Pill(&bg->node(), "You", RectDef::At({0, 0.5f}, {96, 40}, {8, 0}), hud::kGold);
            Text* youText = CreateText(&you->node(), "Text", RectDef::Stretch(), "battle_you", 34.f,
                                       {0.2f, 0.12f, 0.04f, 1});
            youText->fontStyle = FontStyle::Bold;
            youText->outlineWidth = 0;
            youText->bestFit = true;
            youText->minSize = 33.f;
            youText->wrap = false;
            youText->raycastTarget = false;
            youText->node().AddComponent<GameUtils::I18nElement>()->_key = "battle_you";
            you->node().SetActive(false);
            Node* death =
                CreateUINode(&bg->node(), "Death", RectDef::At({0, 0.5f}, {42, 42}, {30, 0}));
            CreateImage(death, "Disc", RectDef::Stretch(), Sprite::Circle(),
                        {0.78f, 0.16f, 0.14f, 1.f});
            Text* skull = CreateText(death, "Icon", RectDef::Stretch(), "\u2620", 32.f);
            skull->outlineWidth = 0;
            death->SetActive(false);
            Text* name =
                CreateText(&bg->node(), "Name", {{0, 0}, {1, 1}, {0, 0.5f}, {114, 0}, {-130, -6}},
                           "", 34.f, Theme::Default().text, TextAnchor::MiddleLeft);
            name->fontStyle = FontStyle::Bold;
            name->wrap = false;
            name->bestFit = true;
            name->minSize = 33.f;  // 14.3 px on a 540 px wide phone
            name->outlineWidth = 3.f;
            name->outlineColor = {0, 0, 0, 0.6f};
            auto* item = row.AddComponent<RankItem>();
            item->placeHolder = home;
            item->bgImg = bg;
            item->textName = name;
            item->textRank = rank;
            item->iconDeath = death;
            item->originalColor = bg->color;
            (void)disc;
        }};
    return t;
}

}  // namespace

RankingManager* BuildRankingList(Node& parent, int rows) {
    Scene& s = parent.scene();
    Node* list = CreateUINode(&parent, "Ranking", RectDef::Stretch());
    list->SetActive(false);  // the manager starts once its rows are there
    auto* manager = list->AddComponent<RankingManager>();
    manager->rowTemplate = RowTemplate();
    manager->rowParent = list;
    manager->rowStep = {0, -kRowStep};
    for (int i = 0; i < rows; ++i) {
        Node* row = s.Instantiate(RowTemplate(), list);
        row->name = "Rank" + std::to_string(i + 1);
        row->GetComponent<RectTransform>()->SetAnchoredPosition(
            {kRight, kTop - kRowStep * float(i)});
        auto* item = row->GetComponent<RankItem>();
        if (item->textRank) item->textRank->text = std::to_string(i + 1);
        manager->itemRankList.push_back(item);
    }
    auto* view = list->AddComponent<RankingView>();
    view->manager = manager;
    view->maxRows = kShownRows;
    view->firstRow = {kRight, kTop};
    view->rowStep = kRowStep;
    list->SetActive(true);
    return manager;
}

}  // namespace content
