// The public about page: what the product offers, a short question-and-answer section and the
// maker's notice. It needs no sign-in; every picture is bundled with the application.
import {
  IconApi,
  IconBell,
  IconShieldLock,
  IconSignature,
  IconSparkles,
  IconTemplate,
  IconUsersGroup,
  type Icon,
} from '@tabler/icons-react';
import { Link } from 'react-router';
import { Accordion, AccordionContent, AccordionItem, AccordionTrigger } from '../kit/accordion';
import { BrandMark } from '../kit/brand-mark';
import { buttonVariants } from '../kit/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '../kit/card';
import { cn } from '../kit/cn';
import { discoveryOrigin } from '../runtime/runtime-config';
import { aboutImages, aboutText as text } from './about-content';

const panelCardIcons: Record<(typeof text.panelCards)[number]['key'], Icon> = {
  api: IconApi,
  groups: IconUsersGroup,
  templates: IconTemplate,
  signature: IconSignature,
  notifications: IconBell,
  sessions: IconShieldLock,
};

function Screenshot({ image, alt, className }: { image: keyof typeof aboutImages; alt: string; className?: string }) {
  const { src, width, height } = aboutImages[image];
  return <img src={src} width={width} height={height} alt={alt} loading="lazy" className={cn('h-auto w-full rounded-xl border shadow-lg', className)} />;
}

function Hero() {
  return (
    <section className="mx-auto flex max-w-6xl flex-col items-center gap-6 px-6 pt-16 pb-10 text-center">
      <h1 className="text-4xl font-black md:text-5xl">{text.heroTitle}</h1>
      <p className="max-w-2xl text-lg text-muted-foreground">{text.heroLine}</p>
      <Link to="/panel" className={buttonVariants({ size: 'lg' })}>
        {text.enterPanel}
      </Link>
      <p className="font-medium">{text.heroTagline}</p>
      <p className="text-sm text-muted-foreground">{text.heroPoints.join(' • ')}</p>
      <div className="mt-6 w-full [perspective:1600px]">
        <Screenshot image="compose" alt={text.heroImageAlt} className="[transform:rotateX(12deg)]" />
      </div>
    </section>
  );
}

function Features() {
  return (
    <section id={text.featuresId} className="mx-auto flex max-w-6xl flex-col gap-8 px-6 py-12">
      <div className="grid items-center gap-8 md:grid-cols-2">
        <div className="flex flex-col gap-3">
          <h2 className="text-3xl font-bold">{text.featuresTitle}</h2>
          <p className="text-muted-foreground">{text.featuresLine}</p>
        </div>
        <Screenshot image="inbox" alt={text.featuresTitle} />
      </div>
      <div className="grid gap-6 md:grid-cols-2">
        {text.featureCards.map((card) => (
          <Card key={card.title}>
            <CardHeader>
              <CardTitle>{card.title}</CardTitle>
              <CardDescription>{card.text}</CardDescription>
            </CardHeader>
            <CardContent>
              <Screenshot image={card.image} alt={card.title} />
            </CardContent>
          </Card>
        ))}
      </div>
    </section>
  );
}

function Assistant() {
  return (
    <section className="mx-auto flex max-w-6xl flex-col gap-8 px-6 py-12">
      <h2 className="text-3xl font-bold">
        {text.assistantTitle}
        <span className="text-muted-foreground">{text.assistantTitleRest}</span>
      </h2>
      <div
        className="relative overflow-hidden rounded-2xl bg-cover bg-center p-8 md:p-12"
        style={{ backgroundImage: `url(${aboutImages.assistantBackdrop.src})` }}
      >
        <div aria-hidden="true" className="mx-auto flex max-w-md flex-col gap-3 rounded-xl bg-background/90 p-5 shadow-xl backdrop-blur">
          <div className="flex items-center gap-2 text-sm font-medium">
            <IconSparkles className="size-4" />
            {text.assistantCaption}
          </div>
          <p className="rounded-lg bg-muted p-3 text-sm">{text.assistantRequest}</p>
          <ul className="flex flex-col gap-2 text-sm">
            {text.assistantPoints.map((point) => (
              <li key={point.label} className="flex gap-2">
                <span className="font-bold">{point.label}</span>
                <span className="text-muted-foreground">{point.text}</span>
              </li>
            ))}
          </ul>
        </div>
      </div>
      <div className="grid gap-6 md:grid-cols-3">
        {text.assistantFeatures.map((feature) => (
          <div key={feature.title} className="flex flex-col gap-2">
            <h3 className="font-bold">{feature.title}</h3>
            <p className="text-sm text-muted-foreground">{feature.text}</p>
          </div>
        ))}
      </div>
    </section>
  );
}

function PanelFeatures() {
  return (
    <section className="mx-auto flex max-w-6xl flex-col gap-8 px-6 py-12">
      <div className="flex flex-col gap-2 text-center">
        <h2 className="text-3xl font-bold">{text.panelTitle}</h2>
        <p className="text-muted-foreground">{text.panelLine}</p>
      </div>
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
        {text.panelCards.map((card) => {
          const CardIcon = panelCardIcons[card.key];
          return (
            <Card key={card.key}>
              <CardHeader>
                <CardIcon className="size-6 text-primary" aria-hidden="true" />
                <CardTitle>{card.title}</CardTitle>
                <CardDescription className="line-clamp-2">{card.text}</CardDescription>
              </CardHeader>
            </Card>
          );
        })}
      </div>
    </section>
  );
}

function Questions() {
  return (
    <section id={text.questionsId} className="mx-auto flex max-w-3xl flex-col gap-6 px-6 py-12">
      <div className="flex flex-col gap-2 text-center">
        <h2 className="text-3xl font-bold">{text.questionsTitle}</h2>
        <p className="text-muted-foreground">{text.questionsLine}</p>
      </div>
      <Accordion type="single" collapsible dir="rtl">
        {text.questions.map((entry) => (
          <AccordionItem key={entry.id} value={entry.id}>
            <AccordionTrigger>{entry.question}</AccordionTrigger>
            <AccordionContent>{entry.answer}</AccordionContent>
          </AccordionItem>
        ))}
      </Accordion>
      <p className="text-center text-sm text-muted-foreground">
        {text.notFound} <a href="#" className="text-primary underline-offset-4 hover:underline">{text.contactSupport}</a>
      </p>
    </section>
  );
}

function Footer() {
  return (
    <footer className="border-t">
      <div className="mx-auto flex max-w-6xl flex-col items-center gap-4 px-6 py-8 md:flex-row md:justify-between">
        <Link to="/" aria-label={text.goHome}>
          <BrandMark />
        </Link>
        <nav className="flex gap-4 text-sm">
          <Link to="/panel" className="hover:underline">
            {text.enterPanel}
          </Link>
          <Link to="/account" className="hover:underline">
            {text.account}
          </Link>
        </nav>
        <div className="flex items-center gap-3 text-sm text-muted-foreground">
          <img src={aboutImages.makerLogo.src} width={aboutImages.makerLogo.width} height={aboutImages.makerLogo.height} alt={text.makerLogoAlt} className="h-6 w-auto" />
          <span>{text.makerNotice}</span>
          <a href={discoveryOrigin()} className="underline-offset-4 hover:underline">
            {text.makerSite}
          </a>
        </div>
      </div>
    </footer>
  );
}

export default function AboutPage() {
  return (
    <div className="h-svh overflow-y-auto">
      <Hero />
      <Features />
      <Assistant />
      <PanelFeatures />
      <Questions />
      <Footer />
    </div>
  );
}

