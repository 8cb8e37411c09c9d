"""The rewarded-advertisement offer and the poll that grants its bonus, over a recorded bridge."""
import pytest

from quorvan.popup_desk import buttons_of, tap


class FakeAdMob:
    """The advertisement bridge: records its calls; `showing` and `earned` are what it reports."""

    def __init__(self):
        self.calls = []
        self.showing = False
        self.earned = False
        self.failing = False

    def _call(self, name, answer=None):
        self.calls.append(name)
        if self.failing:
            raise RuntimeError("no advertisement service")
        return answer

    def resetRewardState(self):
        self._call("resetRewardState")
        self.earned = False

    def showRewarded(self):
        return self._call("showRewarded")

    def isRewardedShowing(self):
        return self._call("isRewardedShowing", self.showing)

    def wasRewardEarned(self):
        return self._call("wasRewardEarned", self.earned)


@pytest.fixture
def ads(quorvan, monkeypatch):
    bridge = FakeAdMob()
    monkeypatch.setattr(quorvan, "AdMob", bridge, raising=False)
    monkeypatch.setattr(quorvan, "IS_MOBILE", True)
    return bridge


def offer(quorvan, desk):
    quorvan.open_ad_popup(None)
    desk.settle()
    [popup] = desk.popups()
    return popup, *buttons_of(popup)


def decline_allowed(quorvan, desk):
    popup, _, not_now = offer(quorvan, desk)
    allowed = not not_now.disabled
    if allowed:
        tap(not_now)
    else:
        popup.dismiss(animation=False)
    desk.after(1)
    return allowed


def test_desktop_offers_nothing_and_never_calls_the_bridge(quorvan, desk, monkeypatch):
    bridge = FakeAdMob()
    monkeypatch.setattr(quorvan, "AdMob", bridge, raising=False)
    assert quorvan.IS_MOBILE is False
    quorvan.open_ad_popup(None)
    desk.settle()
    assert desk.popups() == [] and bridge.calls == []


@pytest.mark.parametrize("language, texts", [
    ("ENG", ("Earn Bonus Exp", "Watch a short ad to earn +300 bonus EXP?", "Watch Ad", "Not Now")),
    ("CHN", ("获取额外经验值", "打开观看广告获取 +300 额外经验值？", "打开广告", "下次再说")),
])
def test_offer_texts(quorvan, desk, ads, language, texts):
    quorvan.language = language
    popup, watch, not_now = offer(quorvan, desk)
    assert (popup.title, popup.content.children[-1].text, watch.text, not_now.text) == texts
    assert (tuple(popup.size_hint), popup.pos_hint, popup.auto_dismiss) == ((0.5, 0.4),
                                                                           {"center_x": 0.5, "center_y": 0.6}, False)


@pytest.mark.parametrize("limit, pattern", [
    (3, [True, True, True, False, True]),
    (0, [False, False, False]),
    (1, [True, False, True, False]),
])
def test_the_decline_limit(quorvan, desk, ads, limit, pattern):
    quorvan.MAX_SKIPPED_REWARDED_AD = limit
    assert [decline_allowed(quorvan, desk) for _ in pattern] == pattern


def test_accepting_does_not_restart_the_count(quorvan, desk, ads):
    assert [decline_allowed(quorvan, desk) for _ in range(2)] == [True, True]
    _, watch, _ = offer(quorvan, desk)
    tap(watch)
    desk.after(1)
    assert decline_allowed(quorvan, desk) is True
    assert decline_allowed(quorvan, desk) is False


def test_an_offer_that_must_be_accepted_only_closes_by_watching(quorvan, desk, ads):
    quorvan.MAX_SKIPPED_REWARDED_AD = 0
    popup, watch, not_now = offer(quorvan, desk)
    tap(not_now)
    desk.touch_outside()
    desk.after(60)
    assert desk.popups() == [popup]
    tap(watch)
    desk.settle()
    assert desk.popups() == []


def test_watching_starts_the_advertisement_and_the_poll(quorvan, desk, ads):
    _, watch, _ = offer(quorvan, desk)
    ads.showing = True
    tap(watch)
    assert ads.calls == ["resetRewardState", "showRewarded"]
    desk.settle()
    assert desk.popups() == []
    desk.clock.step(0.5)
    desk.clock.step(0.5)
    assert ads.calls.count("isRewardedShowing") == 2
    ads.showing, ads.earned = False, True
    desk.clock.step(0.5)
    assert quorvan.AD_BONUS_EXP == 300
    assert ads.calls[-3:] == ["isRewardedShowing", "wasRewardEarned", "resetRewardState"]
    desk.clock.step(0.5)
    desk.clock.step(0.5)
    assert ads.calls.count("isRewardedShowing") == 3  # the poll has stopped


def test_a_failing_bridge_still_closes_the_offer(quorvan, desk, ads):
    _, watch, _ = offer(quorvan, desk)
    ads.failing = True
    tap(watch)
    desk.settle()
    assert desk.popups() == []
    desk.clock.step(0.5)
    assert ads.calls == ["resetRewardState"]


@pytest.fixture
def polling(quorvan, ads, desk):
    def start():
        quorvan.Clock.schedule_interval(quorvan.check_ad_reward, 0.5)
    yield start
    quorvan.Clock.unschedule(quorvan.check_ad_reward)


def test_an_advertisement_closed_early_grants_nothing(quorvan, desk, ads, polling):
    quorvan.AD_BONUS_EXP = 0
    ads.showing = True
    polling()
    desk.clock.step(0.5)
    ads.showing = False
    desk.clock.step(0.5)
    desk.clock.step(0.5)
    assert quorvan.AD_BONUS_EXP == 0
    assert ads.calls == ["isRewardedShowing", "isRewardedShowing", "wasRewardEarned"]


@pytest.mark.parametrize("earned_already, bonus", [(False, 0), (True, 300)])
def test_an_advertisement_not_yet_on_screen_stops_the_poll_at_once(quorvan, desk, ads, polling, earned_already, bonus):
    quorvan.AD_BONUS_EXP = 0
    ads.earned = earned_already
    polling()
    desk.clock.step(0.5)
    ads.showing = True
    desk.clock.step(0.5)
    assert quorvan.AD_BONUS_EXP == bonus
    assert ads.calls.count("isRewardedShowing") == 1


def test_two_advertisements_leave_one_bonus(quorvan, desk, ads, polling):
    quorvan.game_params["ad"]["ad_bonus_exp"] = 250
    for _ in range(2):
        ads.earned = True
        polling()
        desk.clock.step(0.5)
    assert quorvan.AD_BONUS_EXP == 250


def test_a_bridge_failing_during_the_poll_ends_it(quorvan, desk, ads, polling, caplog):
    ads.failing = True
    polling()
    desk.clock.step(0.5)
    desk.clock.step(0.5)
    assert ads.calls == ["isRewardedShowing"]
    assert "check_ad_reward failed" in caplog.text


def test_parameters_without_a_bonus(quorvan, desk, ads, polling):
    quorvan.game_params = {"ad": {}}
    quorvan.open_ad_popup(None)
    desk.settle()
    assert desk.popups() == []
    quorvan.AD_BONUS_EXP = 0
    ads.earned = True
    polling()
    desk.clock.step(0.5)
    assert quorvan.AD_BONUS_EXP == 0


def test_a_closed_offer_is_collected(quorvan, desk, ads):
    from support.kivy_env import collected

    def offered():
        popup, _, not_now = offer(quorvan, desk)
        tap(not_now)
        desk.after(1)
        return popup

    assert collected(offered)
